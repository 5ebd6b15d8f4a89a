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

} // namespace Xq

#endif
