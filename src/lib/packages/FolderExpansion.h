#ifndef XQ_FOLDEREXPANSION_H
#define XQ_FOLDEREXPANSION_H

#include "Xq/PackageManager.h"

namespace Xq {

// Appends to the package's auxFiles one entry per member found under a
// declared folder: the member is installed to the location of the first
// folder (in declaration order) that holds it, keeping its directories
// ('data/img/a.png' of "data" at "L" goes to 'L/data/img'). The entries come
// folder by folder, members in archive order. A later folder that holds the
// member too would give an entry that no lookup reaches, and as many entries
// as folders times members: the members are matched against the folders in
// one walk of each name, so the work follows the names, however many folders
// are declared.
void expandFolders(PackageManager::Package& package);

} // namespace Xq

#endif
