#include "Xq/PackageManager.h"

#include "ArchiveChecks.h"
#include "MemberDestination.h"
#include "ModeEntries.h"
#include "OutputFile.h"
#include "RegistrationTool.h"
#include "SafePaths.h"
#include "ZolQtCoreUtil/UTF8.h"

#include <QFile>
#include <QDir>
#include <QFileInfo>

#include <iostream>
#include <memory>

namespace Xq {

using ZolQtCoreUtil::UTF8::qconvert;

namespace {

// A base name names a folder of "SupportFiles" and replaces "$PACKAGE" in
// locations: it must be one plain path component.
bool isPlainComponent(const QString& name)
{
    return !name.isEmpty() && name != "." && name != ".." && !name.contains('/') && !name.contains(QChar(0));
}

// Why a package whose description was not read cannot be installed.
void reportUndescribed(const PackageManager::Package& package)
{
    const char* problem = "is missing";
    if (QFileInfo(package.zipFile).isFile())
    {
        ZipArchive zip(qconvert(package.zipFile));
        std::vector<ZipMember> members;
        if (zip.isOpen()) zip.listMembers(members);
        const ZipMember* description = findMember(members, "PACKAGE");
        problem = !description                              ? "has no PACKAGE description"
                  : description->info.uncompressed_size == 0 ? "has an empty PACKAGE description"
                                                             : "has a PACKAGE description that could not be read";
    }
    reportRefusal(package.zipFile, "", std::string(problem) + "; the package cannot be installed");
}

// The texts that go into the mode files unquoted: the archive's name, the
// package's host versions and each mode's values.
bool checkModeFields(const PackageManager::Package& package)
{
    const QString archiveName = QFileInfo(package.zipFile).fileName();
    if (!fitsUnquotedField(archiveName))
    {
        reportRefusal(package.zipFile, "", "has a name with a comma or a line break, which the mode files cannot hold");
        return false;
    }
    if (package.modes.isEmpty()) return true;
    for (const auto& [key, text] : {std::pair{"xq", package.xqVersion}, std::pair{"openxq", package.openxqVersion}})
        if (!fitsUnquotedField(text))
        {
            reportRefusal(package.zipFile, QString("key '") + key + "'",
                          "holds a comma or a line break, which the mode files cannot hold");
            return false;
        }
    for (const PackageManager::Mode& mode : package.modes)
    {
        const std::pair<const char*, QStringList> values[] = {{"file", {mode.file}},         {"menu", {mode.menu}},
                                                              {"shortcut", {mode.shortcut}}, {"event", {mode.event}},
                                                              {"requires", mode.requires}};
        for (const auto& [key, texts] : values)
            for (const QString& text : texts)
                if (!fitsUnquotedField(text))
                {
                    reportRefusal(package.zipFile, "mode '" + mode.file + "' key '" + key + "'",
                                  "holds a comma or a line break, which the mode files cannot hold");
                    return false;
                }
    }
    return true;
}

// Everything that can refuse the package before anything is written: the
// archive's members, the destination of each file, the values bound for the
// mode files and the integrity of every file's data.
bool checkBeforeInstalling(PackageManager& manager, PackageManager::Package& package, const QString& root,
                           const ZipArchive& zip, std::vector<ZipMember>& members)
{
    if (!checkModeFields(package)) return false;
    if (!zip.isOpen() || !zip.listMembers(members))
    {
        reportRefusal(package.zipFile, "", "cannot be read as a zip archive");
        return false;
    }
    if (!checkMemberList(zip, members, package.zipFile)) return false;
    DestinationSet destinations(package.zipFile);
    for (const QString& file : package.files)
    {
        const QString subject = "member '" + file + "'";
        const ZipMember* member = findMember(members, file);
        if (!member)
        {
            reportRefusal(package.zipFile, subject, "is missing from the archive");
            return false;
        }
        const MemberDestination destination = memberDestination(manager, package, root, file);
        switch (destination.problem)
        {
        case MemberDestination::Problem::Outside:
            reportRefusal(package.zipFile, subject, "would be written outside the support folder " + printableName(root));
            return false;
        case MemberDestination::Problem::ManagerFile:
            reportRefusal(package.zipFile, subject,
                          "would replace the package manager's own file " + printableName(destination.path));
            return false;
        case MemberDestination::Problem::None:
            break;
        }
        if (!destinations.add(file, destination.path)) return false;
        if (!verifyMember(zip, *member))
        {
            reportRefusal(package.zipFile, "member '" + file + "'", "is damaged: its data do not match its size or CRC");
            return false;
        }
    }
    return true;
}

// Folders made for "files" entries by this installation, removed again when
// it fails.
class CreatedFolders
{
  public:
    bool make(const QString& folder)
    {
        QString missing = QDir::cleanPath(folder);
        QStringList created;
        while (!QFileInfo::exists(missing))
        {
            created.prepend(missing);
            missing = QFileInfo(missing).absolutePath();
        }
        if (!QDir(folder).mkpath(".")) return false;
        m_folders = created + m_folders;
        return true;
    }

    // Removes the folders (deepest first) that are still empty.
    void removeEmpty() const
    {
        for (auto folder = m_folders.crbegin(); folder != m_folders.crend(); ++folder) QDir().rmdir(*folder);
    }

  private:
    QStringList m_folders;
};

} // namespace

bool PackageManager::installPackage(Package& package)
{
    if (package.installing) return true;
    if (!package.zipFileExists)
    {
        reportUndescribed(package);
        return false;
    }
    const QStringList required = package.requires.split(' ', Qt::SkipEmptyParts);
    const QString root = packageRoot(package);
    QDir rootDir(root);
    if (!makeSupportDirTree(rootDir)) return false;
    m_doNotLoadPackages.removeOne(package.zipFile);
    m_optionalPackages.removeOne(package.zipFile);
    if (!isPlainComponent(package.baseName))
    {
        std::cerr << "ERROR: Illegal package file name: " << printableName(package.zipFile) << std::endl
                  << "       should be either <name>.zip or <name>-<version>.xqpkg" << std::endl;
        return false;
    }

    ZipArchive zip(qconvert(package.zipFile));
    std::vector<ZipMember> members;
    if (!checkBeforeInstalling(*this, package, root, zip, members)) return false;

    const QString supportFolder = root + "/SupportFiles/" + package.baseName;
    const bool supportFolderExisted = QFileInfo::exists(supportFolder);
    if (!supportFolderExisted) QDir(root).mkpath("SupportFiles/" + package.baseName);

    const auto undoSupportFolder = [&] {
        if (!supportFolderExisted) QDir().rmdir(supportFolder);
    };

    QString conflicts;
    for (const QString& file : package.files)
    {
        const MemberDestination destination = memberDestination(*this, package, root, file);
        if (destination.isConflictChecked() && QFileInfo(destination.path).isFile())
            conflicts += destination.path + "\n";
    }
    if (!conflicts.isEmpty() && !overwriteExistingFiles("Package conflicts with these existing files:\n" + conflicts))
    {
        undoSupportFolder();
        return false;
    }

    QString missing, uninstalled;
    for (const QString& name : required)
    {
        const int index = findPackageIndexByZip(name);
        if (index == -1) missing += name + "\n";
        else if (!m_packages[index].installed) uninstalled += name + "\n";
    }
    if (!missing.isEmpty())
    {
        errorMissingPackageDependancies("Package requires these missing packages:\n" + missing);
        undoSupportFolder();
        return false;
    }
    if (!uninstalled.isEmpty())
    {
        if (!installDependantPackages("Package requires these uninstalled packages:\n" + uninstalled))
        {
            undoSupportFolder();
            return false;
        }
        package.installing = true;
        for (const QString& name : required)
        {
            const int index = findPackageIndexByZip(name);
            if (!m_packages[index].installed && !installPackage(m_packages[index])) break;
        }
        package.installing = false;
    }

    // Every file is written beside its destination first and moved into
    // place only when all are written, so a failure leaves nothing behind.
    CreatedFolders createdFolders;
    std::vector<std::unique_ptr<OutputFile>> outputs;
    QStringList imageFolders;
    for (const QString& file : package.files)
    {
        const MemberDestination destination = memberDestination(*this, package, root, file);
        if (destination.rule == MemberDestination::Rule::FilesEntry && !createdFolders.make(destination.folder))
            std::cerr << "ERROR: Failed to create needed auxiliary directory: "
                      << printableName(QDir(destination.folder).absolutePath()) << std::endl;
        auto output = std::make_unique<OutputFile>(destination.path);
        if (!extractMember(zip, *findMember(members, file), *output))
        {
            reportRefusal(package.zipFile, "member '" + file + "'",
                          "could not be written to " + printableName(destination.path) + "; the package is not installed");
            outputs.clear();
            createdFolders.removeEmpty();
            undoSupportFolder();
            return false;
        }
        if (destination.rule == MemberDestination::Rule::ImageFormats) imageFolders << destination.folder;
        outputs.push_back(std::move(output));
    }
    QStringList placed;
    for (const std::unique_ptr<OutputFile>& output : outputs)
    {
        if (!output->commit())
        {
            reportRefusal(package.zipFile, "", "could not put " + printableName(output->destination()) +
                                                   " in place; the package is not installed");
            for (const QString& path : placed) QFile::remove(path);
            outputs.clear();
            createdFolders.removeEmpty();
            undoSupportFolder();
            return false;
        }
        placed << output->destination();
    }
    for (const QString& folder : imageFolders) registerImageFormats(QDir(folder).absolutePath());

    registerModes(*this, package, root);
    package.installed = true;
    writeInstallationFile(QFileInfo(package.zipFile).absoluteDir().absoluteFilePath("xqinstall"));
    return true;
}

bool PackageManager::makeSupportDirTree(QDir& root)
{
    for (const char* folder : supportFolders)
        if (!root.exists(folder) && !root.mkdir(folder)) return false;
    return true;
}

} // namespace Xq
