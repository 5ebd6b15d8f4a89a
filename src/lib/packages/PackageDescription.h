#ifndef XQ_PACKAGEDESCRIPTION_H
#define XQ_PACKAGEDESCRIPTION_H

#include "Xq/PackageManager.h"

#include <QByteArray>

namespace Xq {

// Reads the YAML text of a "PACKAGE" member into `package`: top-level keys,
// then the "modes", "files" and "folders" sections, event by event. A syntax
// error ends the reading with one error line; what was read stays. False only
// when no YAML parser could be made.
bool readPackageDescription(const QByteArray& text, PackageManager::Package& package);

} // namespace Xq

#endif
