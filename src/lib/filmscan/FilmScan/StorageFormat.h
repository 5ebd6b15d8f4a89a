#ifndef FILMSCAN_STORAGEFORMAT_H
#define FILMSCAN_STORAGEFORMAT_H

#include <string>

namespace ZolFB {

// How the film-scan plug-ins (DPX, Cineon) lay out the frame buffers they make
// from packed 10-bit data.
enum StorageFormat : int
{
    RGB8 = 0,
    RGB16 = 1,
    RGBA8 = 2,
    RGBA16 = 3,
    RGB10_A2 = 4,
    A2_BGR10 = 5,
    RGB8_PLANAR = 6,
    RGB16_PLANAR = 7
};

// The names of the formats are the enumerators' names; matching is exact and
// case-sensitive.

// The name of `value`, or null outside 0 to 7.
const char* storageFormatName(int value);
// The value of `name`, "RGB10" counting as 4 when `acceptRGB10`; -1 for any other text.
int storageFormatValue(const std::string& name, bool acceptRGB10);
// The format named `name` ("RGB10" counting as RGB10_A2); RGB8 for any other text.
StorageFormat storageFormatFromName(const std::string& name);

} // namespace ZolFB

#endif
