#ifndef QZ_MODULES_GLYPHDRAW_REMOVERETURNS_H
#define QZ_MODULES_GLYPHDRAW_REMOVERETURNS_H

#include <string>

namespace Qz {

// The text scripts draw, cleaned for the renderer's line splitting (which
// drops empty lines): CR LF becomes LF, an empty line between two lines
// becomes one holding a space, and newlines at the end are removed.
std::string removeReturns(const std::string& text);

} // namespace Qz

#endif
