#ifndef ZOL_MRAY_STUBFILE_H
#define ZOL_MRAY_STUBFILE_H

#include <string>
#include <vector>

namespace ZolFB {
namespace MRay {

// The comma-separated fields of a stub file: field 0 the renderer version,
// 1 and 2 the image size, at least 8 in all.
using StubFields = std::vector<std::string>;

// Reads the fields of the stub file at `path`. Throws ZolFB::Exception "No
// file" when it cannot be opened, "Not an mray stub file" when it does not
// begin with "ray", a digit, "." and a digit, and "Not an mray sub file"
// when it holds fewer than 8 fields.
StubFields readStubFields(const std::string& path);

} // namespace MRay
} // namespace ZolFB

#endif
