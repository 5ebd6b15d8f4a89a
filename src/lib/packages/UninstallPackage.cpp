#include "Xq/PackageManager.h"

#include "MemberDestination.h"
#include "ModeEntries.h"
#include "SafePaths.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace Xq {

namespace {

// The files a member leaves beside its own: what the host compiles from a
// module or a Python file.
QStringList companions(const QString& root, const QString& member)
{
    const QString stem = QFileInfo(member).fileName().chopped(3);
    if (member.endsWith(".qz"))
        return {root + "/Qz/" + stem + ".qzc", root + "/Qz/" + stem + ".qzd", root + "/Qz/" + stem + ".so"};
    if (member.endsWith(".py"))
        return {root + "/Python/" + stem + ".pyc", root + "/Python/" + stem + ".pyd", root + "/Python/" + stem + ".pyo"};
    return {};
}

// The folders that "files" entries had made, once they are empty, up to the
// support folder and its fixed folders.
void removeEmptyFolders(const QStringList& folders, const QString& root)
{
    QStringList fixed;
    for (const char* name : supportFolders) fixed << QDir::cleanPath(root + "/" + name);
    for (const QString& start : folders)
        for (QString folder = QDir::cleanPath(start); liesInside(folder, root) && !fixed.contains(folder);
             folder = QFileInfo(folder).absolutePath())
            if (!QDir().rmdir(folder)) break;
}

} // namespace

bool PackageManager::uninstallPackage(Package& package)
{
    if (package.installing) return true;
    // An entry whose archive is gone has no support folder to clean.
    if (!QFileInfo(package.zipFile).isFile())
    {
        package.installed = false;
        return true;
    }
    const QString root = packageRoot(package);

    if (!m_ignoreDependants)
    {
        QList<int> dependants;
        QString details;
        for (int i : package.usedByPackages)
            if (m_packages[i].installed)
            {
                dependants.append(i);
                details += m_packages[i].zipFile + "(" + m_packages[i].name + ")\n";
            }
        if (!dependants.isEmpty())
        {
            if (!uninstallDependantPackages("Package is used by these installed packages:\n" + details)) return false;
            for (int i : dependants) uninstallPackage(m_packages[i]);
        }
    }

    // What other installed packages of this support folder put there stays.
    QSet<QString> othersFiles;
    bool folderShared = false;
    for (Package& other : m_packages)
    {
        if (&other == &package || !other.installed || packageRoot(other) != root) continue;
        folderShared = folderShared || other.baseName == package.baseName;
        for (const QString& file : other.files)
        {
            othersFiles.insert(memberDestination(*this, other, root, file).path);
            for (const QString& companion : companions(root, file)) othersFiles.insert(companion);
        }
    }

    QString notRemoved;
    QStringList locationFolders;
    for (const QString& file : package.files)
    {
        const MemberDestination destination = memberDestination(*this, package, root, file);
        if (!destination.isSafe() || othersFiles.contains(destination.path)) continue;
        if (destination.rule == MemberDestination::Rule::FilesEntry) locationFolders << destination.folder;
        if (!QFile::remove(destination.path) && QFileInfo::exists(destination.path))
            notRemoved += destination.path + "\n";
        for (const QString& companion : companions(root, file))
            if (!othersFiles.contains(companion) && QFileInfo::exists(companion)) QFile::remove(companion);
    }
    // The package's own folder; never "SupportFiles" itself, nor one another
    // package of the same name still uses.
    const QString& base = package.baseName;
    if (!base.isEmpty() && base != "." && base != ".." && !base.contains('/') && !folderShared)
    {
        QDir folder(root + "/SupportFiles/" + base);
        if (folder.exists() && !folder.removeRecursively()) notRemoved += folder.absolutePath() + "\n";
    }
    removeEmptyFolders(locationFolders, root);
    if (!notRemoved.isEmpty()) informCannotRemoveSomeFiles("Files which could not be removed:\n" + notRemoved);

    unregisterModes(*this, package, root);
    package.installed = false;
    writeInstallationFile(QFileInfo(package.zipFile).absoluteDir().absoluteFilePath("xqinstall"));
    return true;
}

} // namespace Xq
