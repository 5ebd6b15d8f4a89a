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

    QString path;    // the file to write; empty when it would leave the support folder
    QString folder;  // the folder that holds it
    Rule rule = Rule::SupportFiles;

    bool isSafe() const { return !path.isEmpty(); }
    // Conflicts are checked for these (native libraries and support files are not).
    bool isConflictChecked() const;
};

// The destination of `member` of `package` in the support folder `root`.
// Unsafe (empty path) when the member's name or its location is absolute,
// holds a ".." component, or the result lies outside `root`.
MemberDestination memberDestination(PackageManager& manager, PackageManager::Package& package, const QString& root,
                                    const QString& member);

} // namespace Xq

#endif
