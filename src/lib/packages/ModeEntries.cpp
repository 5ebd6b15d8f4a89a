#include "ModeEntries.h"

#include "SafePaths.h"
#include "VersionRule.h"

#include <QFileInfo>

#include <iostream>

namespace Xq {

namespace {

using ModeEntry = PackageManager::ModeEntry;

// The two mode files of a support folder, read, changed and written back.
struct ModeFiles
{
    ModeFiles(PackageManager& manager, const QString& root)
        : manager(manager), oldPath(root + "/Qz/xqload"), currentPath(root + "/Qz/xqload2"),
          oldEntries(manager.loadModeFile(oldPath)), currentEntries(manager.loadModeFile(currentPath))
    {
    }

    void write()
    {
        manager.writeModeFile(oldPath, oldEntries, 1);
        manager.writeModeFile(currentPath, currentEntries, 0);
    }

    PackageManager& manager;
    QString oldPath;
    QString currentPath;
    QList<ModeEntry> oldEntries;
    QList<ModeEntry> currentEntries;
};

QString modeName(const QString& file)
{
    for (const char* ending : {".qz", ".py"})
        if (file.endsWith(QLatin1String(ending))) return file.chopped(3);
    return file;
}

void removeDuplicates(QList<ModeEntry>& entries, const QString& path, const QString& name)
{
    for (qsizetype i = entries.size() - 1; i >= 0; --i)
        if (entries[i].name == name)
        {
            std::cerr << "WARNING: removing duplicate mode entry in " << printableName(path) << " for mode "
                      << printableName(name) << std::endl;
            entries.removeAt(i);
        }
}

} // namespace

void registerModes(PackageManager& manager, const PackageManager::Package& package, const QString& root)
{
    ModeFiles files(manager, root);
    for (const PackageManager::Mode& mode : package.modes)
    {
        const QString name = modeName(mode.file);
        removeDuplicates(files.oldEntries, files.oldPath, name);
        removeDuplicates(files.currentEntries, files.currentPath, name);
        ModeEntry entry;
        entry.name = name;
        entry.package = QFileInfo(package.zipFile).fileName();
        entry.menu = mode.menu;
        entry.shortcut = mode.shortcut;
        entry.event = mode.event;
        entry.requires = mode.requires;
        entry.xqVersion = package.xqVersion;
        entry.openxqVersion = package.openxqVersion;
        entry.optional = package.optional;
        entry.loadImmediately = entry.activateImmediately = mode.load == "immediate";
        (versionCompatible(package.xqVersion, 3, 7, 99) ? files.oldEntries : files.currentEntries).append(entry);
    }
    files.write();
}

void unregisterModes(PackageManager& manager, const PackageManager::Package& package, const QString& root)
{
    ModeFiles files(manager, root);
    const QString archiveName = QFileInfo(package.zipFile).fileName();
    for (QList<ModeEntry>* entries : {&files.oldEntries, &files.currentEntries})
        entries->removeIf([&](const ModeEntry& entry) { return entry.package == archiveName; });
    files.write();
}

} // namespace Xq
