#ifndef JPEG_MARKERS_H
#define JPEG_MARKERS_H

#include <cstddef>
#include <cstdio>

#include <jpeglib.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace ZolFB {
namespace JPEG {

// One EXIF field as libexif names and prints it.
struct ExifField
{
    std::string name;
    std::string value;
    int tag;
    unsigned colorSpace; // the ColorSpace field's number (tag 40961), else 0
};

// The fields of every directory of the EXIF blocks among the kept APP1
// markers; blocks libexif cannot parse give nothing.
std::vector<ExifField> exifFields(const jpeg_saved_marker_ptr markers);

// The ICC profile split over the kept APP2 markers, joined in sequence order;
// empty when there is none or its markers do not join (a number missing,
// repeated, or out of the count).
std::vector<uint8_t> iccProfile(const jpeg_saved_marker_ptr markers);

} // namespace JPEG
} // namespace ZolFB

#endif
