#ifndef QZ_MODULES_FILEREPLACEMENT_H
#define QZ_MODULES_FILEREPLACEMENT_H

#include <string>

namespace Qz {

// Writes the bytes to a new file beside `path` and renames it over `path`
// only after a checked flush, sync and close: a full disk or an unwritable
// directory leaves no file, never a truncated one that a later run would
// take for whole. False on any failure.
bool replaceFile(const std::string& path, const std::string& bytes);

} // namespace Qz

#endif
