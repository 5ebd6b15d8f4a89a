#ifndef XQ_BUNDLECHECKS_H
#define XQ_BUNDLECHECKS_H

#include <QString>
#include <QStringList>

namespace Xq {

// Checks a bundle before anything of it is written into `directory`: its
// member list (as for package archives), every member's name (relative, no
// "..", no link), the file each writes (never one of the package manager's
// records, never two members to one file, never a file that exists) and
// every member's data. A file that exists is allowed only when its canonical
// path is in `replaceable`; those files are listed in `replaced`. On the
// first problem prints one "ERROR: " line naming the bundle and the member,
// and returns false.
bool checkBundle(const QString& path, const QString& directory, const QStringList& replaceable = {},
                 QStringList* replaced = nullptr);

} // namespace Xq

#endif
