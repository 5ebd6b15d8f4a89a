#ifndef ZOLFB_STORAGEFORMATNAME_H
#define ZOLFB_STORAGEFORMATNAME_H

#include <string>

// The names of the film-scan plug-ins' storage formats (values 0 to 7):
// "RGB8", "RGB16", "RGBA8", "RGBA16", "RGB10_A2", "A2_BGR10", "RGB8_PLANAR",
// "RGB16_PLANAR". Matching is exact and case-sensitive.
namespace ZolFB {

// The name of `value`, or null outside 0 to 7.
const char* storageFormatName(int value);
// The value of `name`, "RGB10" counting as 4 when `acceptRGB10`; -1 for any other text.
int storageFormatValue(const std::string& name, bool acceptRGB10);

} // namespace ZolFB

#endif
