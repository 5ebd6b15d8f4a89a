#include "Xq/PackageManager.h"

#include "SafePaths.h"

#include <QFile>
#include <QFileInfo>

#include <iostream>

namespace Xq {

namespace {

// Whether an archive's file name reads back as itself from an installation
// file, whose lines are trimmed and whose "*" marks installed packages.
bool fitsInstallationFile(const QString& fileName)
{
    return fitsUnquotedField(fileName) && !fileName.startsWith('*') && fileName.trimmed() == fileName;
}

} // namespace

void PackageManager::loadInstalltionFile(const QDir& dir, const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return;
    while (!file.atEnd())
    {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        const bool installed = line.size() >= 2 && line.startsWith('*');
        if (installed) line.remove(0, 1);
        const QString absolute = dir.absoluteFilePath(line);
        const QString canonical = QFileInfo(absolute).canonicalFilePath();
        int index = canonical.isEmpty() ? -1 : m_zipIndex.value(canonical, -1);
        if (index == -1) index = m_zipIndex.value(absolute, -1);
        if (index != -1)
        {
            m_packages[index].installed = installed;
            continue;
        }
        Package missing;
        missing.name = "Missing Package";
        missing.description = "<p><i>The original zip file for this package is missing</i></p>";
        missing.zipFile = line;
        missing.installed = installed;
        m_zipIndex.insert(line, int(m_packages.size()));
        m_packages.append(missing);
    }
}

void PackageManager::writeInstallationFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return;
    const QDir folder = QFileInfo(path).absoluteDir();
    QByteArray text;
    for (const Package& package : m_packages)
    {
        const QFileInfo archive(package.zipFile);
        if (archive.absoluteDir() != folder) continue;
        if (!fitsInstallationFile(archive.fileName()))
        {
            std::cerr << "WARNING: " << printableName(package.zipFile)
                      << " has a name an installation file cannot hold; it is not recorded in " << printableName(path)
                      << std::endl;
            continue;
        }
        text += (package.installed ? "*" : "") + archive.fileName().toUtf8() + "\n";
    }
    file.write(text);
}

} // namespace Xq
