#ifndef XQ_PACKAGEMANAGER_H
#define XQ_PACKAGEMANAGER_H

#include <ZolPlugin/Export.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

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

    // Reads one archive and appends its package; an archive already listed
    // under that name is not read again.
    virtual void loadPackageInfo(const QString& path);
    // The index of the first package `name` designates (its archive's file
    // name, its path, or a versioned archive's base name), or -1.
    virtual int findPackageIndexByZip(const QString& name);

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
    virtual bool uninstallForRemoval(const QString& details);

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

} // namespace Xq

#endif
