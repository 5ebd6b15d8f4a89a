#ifndef XQ_PACKAGEMANAGER_H
#define XQ_PACKAGEMANAGER_H

#include <ZolPlugin/Export.h>

#include <QDir>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <cstddef>
#include <string>
#include <vector>

namespace Xq {

// The add-on packages of the application's support folders: each a zip
// archive whose "PACKAGE" member describes it in YAML. Questions and reports
// go through the virtual hooks, which print on the terminal; a caller with a
// user interface overrides them. The order of the virtual operations is part
// of the exported interface.
class ZOL_PLUGIN_EXPORT PackageManager
{
  public:
    struct Mode
    {
        QString file;
        QString menu;
        QString shortcut;
        QString event;
        QString load;
        QString icon;
        QStringList requires;
    };

    // One line of a mode file.
    struct ModeEntry
    {
        QString name;
        QString package;
        QString menu;
        QString shortcut;
        QString event;
        QString xqVersion;
        QString openxqVersion;
        bool loadImmediately = false;
        bool activateImmediately = false;
        bool optional = false;
        QStringList requires;
    };

    struct AuxFile
    {
        QString file;
        QString location;
    };

    struct AuxFolder
    {
        QString folder;
        QString location;
    };

    struct Package
    {
        QString name;
        QString baseName;
        QString zipFile;
        QString author;
        QString organization;
        QString contact;
        QString version;
        QString url;
        QString icon;
        QString requires;
        QStringList imageio;
        QStringList movieio;
        QString xqVersion;
        QString openxqVersion;
        QString description;
        QList<Mode> modes;
        QStringList files;
        QList<AuxFile> auxFiles;
        QList<AuxFolder> auxFolders;
        bool installed = false;
        bool loadable = false;
        bool zipFileExists = false;
        bool installing = false;
        bool hidden = false;
        bool system = false;
        bool optional = false;
        bool compatible = false;
        bool zipFileWritable = false;
        bool dirWritable = false;
        QList<int> requiredPackages;
        QList<int> usedByPackages;
    };

    PackageManager();
    virtual ~PackageManager();
    PackageManager(const PackageManager&) = delete;
    PackageManager& operator=(const PackageManager&) = delete;

    // Rebuilds the package list from the support folders, the installation
    // files, the mode files and the load lists of the settings.
    virtual void loadPackages();
    // Reads one archive and appends its package; an archive already listed
    // under that name is not read again.
    virtual void loadPackageInfo(const QString& path);
    // Applies the installed marks of an installation file of folder `dir`.
    virtual void loadInstalltionFile(const QDir& dir, const QString& path);
    // Writes the installed marks of the packages whose archives lie in the
    // folder of `path`.
    virtual void writeInstallationFile(const QString& path);
    // Copies archives into the "Packages" folder of a support folder,
    // unpacking bundles; nothing is copied from a refused archive.
    virtual bool addPackages(const QStringList& files, const QString& supportPath);
    // Uninstalls (after asking) and deletes archives.
    virtual void removePackages(const QStringList& files);
    // Puts every member where the host looks for it and registers the
    // package's modes. An archive that would write outside its support
    // folder, or whose data are damaged, is refused before anything is written.
    virtual bool installPackage(Package& package);
    virtual bool uninstallPackage(Package& package);
    virtual bool isBundle(const QString& path);
    virtual std::vector<QString> handleBundle(const QString& bundle, const QString& directory);
    virtual QList<ModeEntry> loadModeFile(const QString& path);
    // Version 0 writes the current version (4).
    virtual void writeModeFile(const QString& path, const QList<ModeEntry>& entries, int version);
    // The index of the first package `name` designates (its archive's file
    // name, its path, or a versioned archive's base name), or -1.
    virtual int findPackageIndexByZip(const QString& name);
    virtual void findPackageDependencies();
    // Makes a package loadable or not, with the packages it needs or that
    // need it (after asking); callers pass depth 0.
    virtual bool allowLoading(Package& package, bool allow, int depth);
    // Creates the fixed folders of a support folder.
    virtual bool makeSupportDirTree(QDir& root);

    // The question hooks (true when the user answers "y") and the report
    // hooks, in their slot order.
    virtual bool fixLoadability(const QString& details);
    virtual bool fixUnloadability(const QString& details);
    virtual bool overwriteExistingFiles(const QString& details);
    virtual bool installDependantPackages(const QString& details);
    virtual void errorMissingPackageDependancies(const QString& details);
    virtual bool uninstallDependantPackages(const QString& details);
    virtual void informCannotRemoveSomeFiles(const QString& details);
    virtual void errorModeFileWriteFailed(const QString& details);
    virtual void informPackageFailedToCopy(const QString& details);
    // Called for each package at the end of loadPackages().
    virtual void declarePackage(Package& package, size_t index);
    virtual bool uninstallForRemoval(const QString& details);

    // Between real paths and their stored form, in which the application's
    // directory is written "$APPLICATION_DIR".
    static QStringList swapAppDir(const QStringList& paths, bool toStored);

    // Index of the package's first "files" entry for `member`, or -1.
    int auxFileIndex(Package& package, const QString& member);
    // `path` with every "$PACKAGE" replaced by the package's base name.
    QString expandVarsInPath(Package& package, const QString& path);
    // Asks on the terminal until "y" or "n" is typed; the end of the input answers "n".
    bool yesOrNo(const char* title, const char* message, const QString& details, const char* question);

    QList<Package> m_packages;
    QMap<QString, int> m_zipIndex;
    QStringList m_doNotLoadPackages;
    QStringList m_optionalPackages;
    bool m_force = false;
    bool m_ignoreDependants = false;

    // Read by the settings store: the alternative, empty preferences are used.
    static bool m_ignorePrefs;
};

// Writes the current member of an open archive (a minizip unzFile) into
// `directory`; the path written, or empty when the member is unsafe (an
// absolute name, a ".." component, a symbolic link), damaged or cannot be
// written (nothing is then left behind).
ZOL_PLUGIN_EXPORT QString extractFile(void* zip, const std::string& directory);

// Writes every member of a bundle into `directory`; the paths written.
ZOL_PLUGIN_EXPORT std::vector<QString> unzipBundle(const std::string& zip, const std::string& directory);

} // namespace Xq

#endif
