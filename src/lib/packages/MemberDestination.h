#ifndef XQ_MEMBERDESTINATION_H
#define XQ_MEMBERDESTINATION_H

#include "Xq/PackageManager.h"

#include <QString>

namespace Xq {

// The fixed folders of a support folder, in the order they are created.
extern const char* const supportFolders[11];

// The support folder of a package: the parent of the folder of its archive.
QString packageRoot(const PackageManager::Package& package);

// Where installing puts a member, and why.
struct MemberDestination
{
    enum class Rule
    {
        FilesEntry, // a "files" entry (or a declared folder) names its location
        Qz,
        Python,
        ImageFormats,
        MovieFormats,
        Lib,
        Nodes,
        Profiles,
        SupportFiles // the package's own folder
    };

    enum class Problem
    {
        None,
        Outside,    // it would leave the support folder
        ManagerFile // it is one of the manager's records or archives
    };

    QString path;    // the file to write; empty when it would leave the support folder
    QString folder;  // the folder that holds it
    Rule rule = Rule::SupportFiles;
    Problem problem = Problem::None;

    bool isSafe() const { return problem == Problem::None; }
    // Conflicts are checked for these (support files, in the package's own
    // folder, are not).
    bool isConflictChecked() const { return rule != Rule::SupportFiles; }
};

// The destination of `member` of `package` in the support folder `root`.
// Outside when the member's name or its location is absolute, holds a ".."
// component, or the result lies outside `root`; a manager's file when it
// names an installation file, a mode file or an archive (isManagerFile).
MemberDestination memberDestination(PackageManager& manager, PackageManager::Package& package, const QString& root,
                                    const QString& member);

} // namespace Xq

#endif
