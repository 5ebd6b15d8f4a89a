#include "Xq/PackageManager.h"

#include "PackageNames.h"
#include "Xq/XqSettings.h"
#include "ZolApp/Bundle.h"
#include "ZolQtCoreUtil/UTF8.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace Xq {

using ZolQtCoreUtil::UTF8::qconvert;

namespace {

const char* const settingsGroup = "ModeManager";
const char* const doNotLoadKey = "doNotLoadPackages";
const char* const optionalKey = "optionalPackages";

// The settings hold the load lists only for the application itself.
bool usesSettings() { return QCoreApplication::applicationName() == "XQ"; }

QStringList searchPath(const char* name)
{
    if (!ZolApp::Bundle::m_mainBundle) return {};
    return qconvert(ZolApp::Bundle::m_mainBundle->searchPath(name));
}

QStringList splitRequires(const QString& requires) { return requires.split(' ', Qt::SkipEmptyParts); }

} // namespace

void PackageManager::loadPackages()
{
    const QStringList packageFolders = searchPath("Packages");
    m_packages.clear();
    m_zipIndex.clear();
    if (usesSettings())
    {
        XqSettings* settings = XqSettings::globalSettings();
        settings->beginGroup(settingsGroup);
        m_doNotLoadPackages = swapAppDir(settings->value(doNotLoadKey, QStringList()).toStringList(), false);
        m_optionalPackages = swapAppDir(settings->value(optionalKey, QStringList()).toStringList(), false);
        settings->endGroup();
    }
    m_doNotLoadPackages.removeDuplicates();
    m_optionalPackages.removeDuplicates();

    for (const QString& folder : packageFolders)
    {
        const QDir dir(folder);
        if (!dir.exists()) continue;
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files, QDir::Unsorted))
            if (isListedArchiveName(file.fileName())) loadPackageInfo(file.filePath());
        if (dir.exists("xqinstall")) loadInstalltionFile(dir, dir.absoluteFilePath("xqinstall"));
    }

    for (const QString& folder : searchPath("Qz"))
    {
        const QDir dir(folder);
        if (!dir.exists() || !dir.exists("xqload2")) continue;
        for (const ModeEntry& entry : loadModeFile(dir.absoluteFilePath("xqload2")))
        {
            if (entry.optional) continue;
            for (Package& package : m_packages)
                if (QFileInfo(package.zipFile).fileName() == entry.package) package.optional = false;
        }
    }

    findPackageDependencies();
    for (int i = 0; i < m_packages.size(); ++i)
    {
        Package& package = m_packages[i];
        package.loadable = package.optional ? m_optionalPackages.contains(package.zipFile)
                                            : !m_doNotLoadPackages.contains(package.zipFile);
        declarePackage(package, size_t(i));
    }
}

void PackageManager::declarePackage(Package&, size_t) {}

void PackageManager::findPackageDependencies()
{
    for (int i = 0; i < m_packages.size(); ++i)
        for (const QString& name : splitRequires(m_packages[i].requires))
        {
            const int d = findPackageIndexByZip(name);
            if (d == -1) continue;
            m_packages[d].usedByPackages.append(i);
            m_packages[i].requiredPackages.append(d);
            if (!m_packages[d].compatible) m_packages[i].compatible = false;
        }
}

bool PackageManager::allowLoading(Package& package, bool allow, int depth)
{
    if (allow == package.loadable) return true;
    // Indices, not references: nested calls leave the list as it is, but
    // the package asked about is the caller's element.
    QList<int> others;
    QString names;
    for (int i : allow ? package.requiredPackages : package.usedByPackages)
        if (m_packages[i].loadable != allow)
        {
            others.append(i);
            names += m_packages[i].name + "\n";
        }
    if (depth == 0 && !others.isEmpty())
    {
        const bool agreed = allow ? fixLoadability("Package requires these unloadable packages:\n" + names)
                                  : fixUnloadability("Packages that would be unloaded:\n" + names);
        if (!agreed) return false;
    }
    package.loadable = allow;
    for (int i : others)
        if (!allowLoading(m_packages[i], allow, depth + 1)) return false;
    if (allow)
    {
        m_doNotLoadPackages.removeOne(package.zipFile);
        if (package.optional && !m_optionalPackages.contains(package.zipFile))
            m_optionalPackages.append(package.zipFile);
    }
    else
    {
        m_doNotLoadPackages.append(package.zipFile);
        m_doNotLoadPackages.removeDuplicates();
        m_optionalPackages.removeDuplicates();
        m_optionalPackages.removeOne(package.zipFile);
    }
    if (usesSettings())
    {
        XqSettings* settings = XqSettings::globalSettings();
        settings->beginGroup(settingsGroup);
        settings->setValue(doNotLoadKey, swapAppDir(m_doNotLoadPackages, true));
        settings->setValue(optionalKey, swapAppDir(m_optionalPackages, true));
        settings->endGroup();
    }
    return true;
}

QStringList PackageManager::swapAppDir(const QStringList& paths, bool toStored)
{
    const QString appDir = ZolApp::Bundle::m_mainBundle
                               ? QFileInfo(qconvert(ZolApp::Bundle::m_mainBundle->applicationDir())).canonicalFilePath()
                               : QString();
    if (appDir.isEmpty()) return paths;
    QStringList swapped;
    for (QString path : paths)
    {
        if (toStored)
        {
            const QFileInfo file(path);
            if (file.exists()) path = file.canonicalFilePath();
            if (path.startsWith(appDir)) path.replace(appDir, "$APPLICATION_DIR");
        }
        else if (path.startsWith("$APPLICATION_DIR"))
            path.replace("$APPLICATION_DIR", appDir);
        swapped.append(path);
    }
    return swapped;
}

} // namespace Xq
