#include "MemberDestination.h"

#include "PackageNames.h"
#include "SafePaths.h"

#include <QDir>
#include <QFileInfo>

namespace Xq {

const char* const supportFolders[11] = {"Qz",           "Python",       "SupportFiles", "ConfigFiles",
                                        "ImageFormats", "MovieFormats", "Packages",     "lib",
                                        "libquicktime", "Nodes",        "Profiles"};

QString packageRoot(const PackageManager::Package& package)
{
    return QDir::cleanPath(QFileInfo(package.zipFile).absoluteDir().absolutePath() + "/..");
}

namespace {

using Rule = MemberDestination::Rule;

bool endsWithAny(const QString& name, std::initializer_list<const char*> endings)
{
    for (const char* ending : endings)
        if (name.endsWith(QLatin1String(ending))) return true;
    return false;
}

bool isModeFile(const PackageManager::Package& package, const QString& member)
{
    for (const PackageManager::Mode& mode : package.modes)
        if (mode.file == member) return true;
    return false;
}

Rule ruleByName(const PackageManager::Package& package, const QString& member)
{
    if (endsWithAny(member, {".qz", ".qzd", ".qzc"})) return Rule::Qz;
    if (endsWithAny(member, {".py", ".pyc", ".pyo", ".pyd"})) return Rule::Python;
    if (endsWithAny(member, {".so", ".dll", ".dylib"}))
    {
        if (package.imageio.contains(member)) return Rule::ImageFormats;
        if (package.movieio.contains(member)) return Rule::MovieFormats;
        return isModeFile(package, member) ? Rule::Qz : Rule::Lib;
    }
    if (endsWithAny(member, {".glsl", ".qel"})) return Rule::Nodes;
    if (member.endsWith(".profile")) return Rule::Profiles;
    return Rule::SupportFiles;
}

QString folderOf(Rule rule, const QString& root, const QString& baseName)
{
    switch (rule)
    {
    case Rule::Qz: return root + "/Qz";
    case Rule::Python: return root + "/Python";
    case Rule::ImageFormats: return root + "/ImageFormats";
    case Rule::MovieFormats: return root + "/MovieFormats";
    case Rule::Lib: return root + "/lib";
    case Rule::Nodes: return root + "/Nodes";
    case Rule::Profiles: return root + "/Profiles";
    default: return root + "/SupportFiles/" + baseName;
    }
}

} // namespace

MemberDestination memberDestination(PackageManager& manager, PackageManager::Package& package, const QString& root,
                                    const QString& member)
{
    MemberDestination destination;
    destination.problem = MemberDestination::Problem::Outside;
    const QString fileName = QFileInfo(member).fileName();
    if (!isContainedRelativePath(member) || fileName.isEmpty() || fileName == ".") return destination;

    const int aux = manager.auxFileIndex(package, member);
    if (aux != -1)
    {
        // A location is relative to the support folder; one that is absolute
        // or climbs out of it is not followed.
        const QString location = manager.expandVarsInPath(package, package.auxFiles[aux].location);
        if (!isContainedRelativePath(location)) return destination;
        destination.rule = Rule::FilesEntry;
        destination.folder = QDir(root).absoluteFilePath(location);
    }
    else
    {
        destination.rule = ruleByName(package, member);
        destination.folder = folderOf(destination.rule, root, package.baseName);
    }
    const QString path = destination.folder + "/" + fileName;
    if (!liesInside(path, root)) return destination;
    destination.path = path;
    destination.problem =
        isManagerFile(path) ? MemberDestination::Problem::ManagerFile : MemberDestination::Problem::None;
    return destination;
}

} // namespace Xq
