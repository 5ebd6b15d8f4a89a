#ifndef XQ_MODEENTRIES_H
#define XQ_MODEENTRIES_H

#include "Xq/PackageManager.h"

#include <QString>

namespace Xq {

// Adds the package's modes to the mode files of the support folder `root`
// ("xqload" for packages that also work with host 3.7.99, "xqload2" for the
// others), replacing entries of the same mode names.
void registerModes(PackageManager& manager, const PackageManager::Package& package, const QString& root);

// Removes every entry of the package's archive from both mode files.
void unregisterModes(PackageManager& manager, const PackageManager::Package& package, const QString& root);

} // namespace Xq

#endif
