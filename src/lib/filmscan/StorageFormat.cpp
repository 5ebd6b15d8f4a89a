/*
 * Translates between storage format names and numbers; a name's position in the table is its
 * number, so the order matters.
 */
#include "FilmScan/StorageFormat.h"

namespace ZolFB {

namespace {
const char* const names[] = {"RGB8", "RGB16", "RGBA8", "RGBA16", "RGB10_A2", "A2_BGR10", "RGB8_PLANAR", "RGB16_PLANAR"};
}

const char* storageFormatName(int value) { return value >= 0 && value < 8 ? names[value] : nullptr; }

int storageFormatValue(const std::string& name, bool acceptRGB10)
{
    for (int i = 0; i < 8; ++i)
        if (name == names[i]) return i;
    // "RGB10" is accepted as another name for entry 4, RGB10_A2.
    return acceptRGB10 && name == "RGB10" ? 4 : -1;
}

StorageFormat storageFormatFromName(const std::string& name)
{
    // Unknown names fall back to RGB8.
    const int value = storageFormatValue(name, true);
    return StorageFormat(value < 0 ? RGB8 : value);
}

} // namespace ZolFB
