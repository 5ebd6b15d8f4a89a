#ifndef TIFF_TIFFTAGS_H
#define TIFF_TIFFTAGS_H

#include <ZolFB/FrameBuffer.h>

#include <tiffio.h>

#include <cstdint>
#include <vector>

namespace ZolFB {
namespace Tiff {

// One entry of a directory as the file holds it.
struct DirectoryEntry
{
    uint16_t tag = 0;
    uint16_t type = 0;
    uint16_t firstShort = 0; // the first value of a SHORT entry
};

// The entries of libtiff's current directory, read from the file: libtiff
// has no call that lists a directory's fields, so the reader finds the
// fields here and looks each one up with TIFFFieldWithTag.
std::vector<DirectoryEntry> directoryEntries(TIFF* tif);
// Their tags, sorted as libtiff orders its fields, each once.
std::vector<uint32_t> directoryTags(TIFF* tif);

// When XResolution and YResolution are both present: "TIFF/ResolutionUnit"
// (when that tag is present), the pixel aspect ratio YResolution / XResolution
// (1 when XResolution is 0) unless `setAspect` is false, and the float
// attributes "TIFF/XResolution" and "TIFF/YResolution". Returns the aspect
// ratio, 1 without both tags.
float setResolutionAttributes(TIFF* tif, FrameBuffer& fb, bool setAspect);

// The ICC profile, the EXIF colour space and an attribute for every other
// field of the directory ("TIFF/<name>", or "EXIF/<name>" for EXIF fields).
// Reading an EXIF directory makes it libtiff's current directory.
void setTagAttributes(TIFF* tif, FrameBuffer& fb);

} // namespace Tiff
} // namespace ZolFB

#endif
