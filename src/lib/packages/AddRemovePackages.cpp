#include "Xq/PackageManager.h"

#include "ArchiveChecks.h"
#include "BundleChecks.h"
#include "PackageNames.h"
#include "SafePaths.h"
#include "ZolQtCoreUtil/UTF8.h"

#include <QFile>
#include <QFileInfo>

#include <iostream>

namespace Xq {

using ZolQtCoreUtil::UTF8::qconvert;

namespace {

bool hasArchiveName(const QString& fileName)
{
    return versionedPackagePattern().match(fileName).hasMatch() || bundlePattern().match(fileName).hasMatch() ||
           zipPattern().match(fileName).hasMatch();
}

// The canonical paths of the archives of the listed packages.
QStringList archivesOf(const QList<PackageManager::Package>& packages)
{
    QStringList archives;
    for (const PackageManager::Package& package : packages) archives << QFileInfo(package.zipFile).canonicalFilePath();
    return archives;
}

} // namespace

bool PackageManager::addPackages(const QStringList& files, const QString& supportPath)
{
    for (const QString& path : files)
    {
        // An archive's name goes into the installation file, one per line.
        if (path.contains('\n') || path.contains('\r'))
        {
            reportRefusal(path, "", "has a line break in its name");
            return false;
        }
        if (isBundle(path))
        {
            // A member that would replace a file is refused, as an archive
            // copied over one is; forced, one that would replace a listed
            // package's archive removes that package first.
            QStringList replaced;
            if (!checkBundle(path, supportPath, m_force ? archivesOf(m_packages) : QStringList(), &replaced)) return false;
            if (!replaced.isEmpty()) removePackages(replaced);
            std::cout << "INFO: Bundle detected, adding subpackages now." << std::endl;
            if (handleBundle(path, supportPath).empty()) std::cerr << "ERROR: Unable to add subpackages." << std::endl;
            else std::cout << "INFO: Bundle subpackages added." << std::endl;
            continue;
        }
        if (!QFileInfo::exists(path))
        {
            informPackageFailedToCopy("This package file does not exist: " + path);
            return false;
        }
        const QString fileName = QFileInfo(path).fileName();
        if (!hasArchiveName(fileName))
        {
            informPackageFailedToCopy("ERROR: Illegal package file name: " + fileName +
                                      ", should be either <name>.zip, \n<name>-<version>.xqpkg or "
                                      "<name>-<version>.xqpkgs");
            return false;
        }
    }

    QDir support(supportPath);
    if (support.dirName() == "Packages") support.setPath(QDir::cleanPath(support.absolutePath() + "/.."));
    if (!support.exists())
    {
        std::cerr << "ERROR: target support directory " << qconvert(support.absolutePath())
                  << " does not exist: please create it first" << std::endl;
        return false;
    }
    makeSupportDirTree(support);
    const QDir packages(support.absoluteFilePath("Packages"));

    QString failed;
    for (const QString& path : files)
    {
        if (isBundle(path)) continue;
        const QString target = packages.absoluteFilePath(QFileInfo(path).fileName());
        if (QFileInfo::exists(target) && m_force) removePackages({target});
        if (!QFile::copy(path, target)) failed += path + "\n";
    }
    if (!failed.isEmpty())
    {
        informPackageFailedToCopy("The following files failed to copy:\n" + failed);
        return false;
    }
    loadPackages();
    return true;
}

void PackageManager::removePackages(const QStringList& files)
{
    // Removing a package moves the ones after it: the dependency indices are
    // made again at once, so the next uninstallation follows valid ones.
    const auto relink = [this] {
        for (Package& package : m_packages)
        {
            package.requiredPackages.clear();
            package.usedByPackages.clear();
        }
        findPackageDependencies();
    };
    QStringList removed;
    for (const QString& path : files)
    {
        if (m_packages.isEmpty()) break;
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (canonical.isEmpty()) continue;
        int index = -1;
        for (int i = 0; i < m_packages.size() && index == -1; ++i)
            if (QFileInfo(m_packages[i].zipFile).canonicalFilePath() == canonical) index = i;
        if (index == -1) continue;
        Package& package = m_packages[index];
        if (package.installed)
        {
            if (!uninstallForRemoval(package.zipFile))
            {
                std::cerr << "WARNING: SKIPPING: " << qconvert(package.zipFile) << std::endl;
                continue;
            }
            uninstallPackage(package);
        }
        m_packages.removeAt(index);
        relink();
        if (QFile::remove(path)) removed << path;
        else std::cerr << "ERROR: " << qconvert(path) << " not removed" << std::endl;
    }
    relink();
    for (const QString& path : removed)
        writeInstallationFile(QFileInfo(path).absoluteDir().absoluteFilePath("xqinstall"));
    loadPackages();
}

} // namespace Xq
