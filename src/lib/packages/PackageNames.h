#ifndef XQ_PACKAGENAMES_H
#define XQ_PACKAGENAMES_H

#include <QRegularExpression>
#include <QString>

namespace Xq {

// The names of archives: "<name>-<major>.<minor>.xqpkg" (a versioned
// package), "<name>-<major>.<minor>.xqpkgs" (a bundle) and "<name>.zip".
// They match anywhere in a file name; capture 1 is the name, greedy.
const QRegularExpression& versionedPackagePattern();
const QRegularExpression& bundlePattern();
const QRegularExpression& zipPattern();

// The package's name in an archive's file name: the versioned pattern's, else
// the zip pattern's, else empty ("a-b-1.2.xqpkg" gives "a-b").
QString packageBaseName(const QString& fileName);

// Whether loading the packages of a "Packages" folder reads a file of this
// name as an archive: it ends in ".zip", "xqpkg" or "xqpkgs".
bool isListedArchiveName(const QString& fileName, Qt::CaseSensitivity cs = Qt::CaseSensitive);

// Whether `path` is a file in which the package manager keeps its records:
// "xqinstall" in a "Packages" folder, "xqload" or "xqload2" in a "Qz" folder
// (the folder followed through links). Names are compared ignoring case, as
// the host's file systems may.
bool isManagerRecord(const QString& path);

// A record, or a file of a "Packages" folder that would be listed as an archive.
bool isManagerFile(const QString& path);

} // namespace Xq

#endif
