#include "Xq/PackageManager.h"

#include "SafePaths.h"
#include "ZolQtCoreUtil/UTF8.h"

#include <QFile>
#include <QTextStream>

#include <iostream>

namespace Xq {

namespace {

constexpr int currentModeFileVersion = 4;

QString boolText(bool value) { return value ? "true" : "false"; }

QString orNil(const QString& text) { return text.isEmpty() ? "nil" : text; }

// The fields of an entry as a line of a mode file of `version`.
QStringList fieldsOf(const PackageManager::ModeEntry& entry, int version)
{
    QStringList fields{entry.name,
                       entry.package,
                       orNil(entry.menu),
                       orNil(entry.shortcut),
                       orNil(entry.event),
                       boolText(entry.loadImmediately),
                       boolText(entry.activateImmediately)};
    if (version >= 2) fields << entry.xqVersion;
    if (version >= 3) fields << boolText(entry.optional);
    if (version >= 4) fields << entry.openxqVersion;
    return fields << entry.requires;
}

} // namespace

QList<PackageManager::ModeEntry> PackageManager::loadModeFile(const QString& path)
{
    QList<ModeEntry> entries;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return entries;
    const int version = QString::fromUtf8(file.readLine()).trimmed().toInt();
    while (!file.atEnd())
    {
        const QStringList fields = QString::fromUtf8(file.readLine()).trimmed().split(',');
        if (fields.size() < 7 || fields[0] == "#") continue;
        const auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
        ModeEntry entry;
        entry.name = fields[0];
        entry.package = fields[1];
        entry.menu = fields[2];
        entry.shortcut = fields[3];
        entry.event = fields[4];
        entry.loadImmediately = fields[5] == "true";
        entry.activateImmediately = fields[6] == "true";
        int requiresFrom = 7;
        if (version != 1)
        {
            entry.xqVersion = field(7);
            requiresFrom = 8;
            if (version >= 3)
            {
                entry.optional = field(8) == "true";
                requiresFrom = 9;
            }
            if (version >= 4)
            {
                entry.openxqVersion = field(9);
                requiresFrom = 10;
            }
        }
        entry.requires = fields.mid(requiresFrom);
        entries.append(entry);
    }
    return entries;
}

void PackageManager::writeModeFile(const QString& path, const QList<ModeEntry>& entries, int version)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
    {
        errorModeFileWriteFailed(path);
        return;
    }
    if (version == 0) version = currentModeFileVersion;
    QByteArray text = QByteArray::number(version) + "\n";
    for (const ModeEntry& entry : entries)
    {
        const QStringList fields = fieldsOf(entry, version);
        // The format has no quoting: a field with a comma or a line break
        // would become other fields or other entries.
        if (!std::all_of(fields.begin(), fields.end(), fitsUnquotedField))
        {
            std::cerr << "WARNING: mode entry " << printableName(entry.name) << " of " << printableName(entry.package)
                      << " holds a comma or a line break and is not written to " << printableName(path) << std::endl;
            continue;
        }
        text += fields.join(',').toUtf8() + "\n";
    }
    file.write(text);
}

} // namespace Xq
