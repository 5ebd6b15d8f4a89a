#ifndef XQ_BUNDLECHECKS_H
#define XQ_BUNDLECHECKS_H

#include <QString>

namespace Xq {

// Checks a bundle before anything of it is written: its member list (as for
// package archives), every member's name (relative, no "..", no link) and
// every member's data. On the first problem prints one "ERROR: " line naming
// the bundle and the member, and returns false.
bool checkBundle(const QString& path);

} // namespace Xq

#endif
