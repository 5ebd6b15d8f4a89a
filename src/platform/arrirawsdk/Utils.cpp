// Display texts of the SDK's enumerations, and its version record.
#include <ArriRaw/ArriRaw.h>

namespace ArriRaw {

namespace {

// The position is the ColorSpace value, 0 to 12, so entries must not be reordered. setup in
// Decoder.cpp has its own upper bound of 12, which must follow a change in length.
const char* const colorSpaces[] = {
    "Video ITU 709",    "LogC Camera Native", "Video P3",         "Scene Linear ACES", "LogC Film",
    "LogC Wide Gamut",  "LogC Monochrome",    "Video Monochrome", "Scene Linear Wide Gamut",
    "Scene Linear Camera Native", "Video ITU 2020", "Video DCI D60", "Video DCI D65",
};

// Indexed by DeBayeringMode; the default mode 5 is "ADA-5 SW".
const char* const deBayeringModes[] = {"ADA-1 HW", "ADA-2 SW", "ADA-3 HW", "ADA-3 SW", "ADA-5 HW", "ADA-5 SW"};

// The position in this list is the mode number stored in file headers, so inserting or moving an
// entry renumbers those after it. Decoder.cpp relies on the twelve NATIVE_ entries coming first
// and on the total of 109. It also derives the output width from the start of each later name: SD_
// is mode 12, HD_ 13 to 34, TWO_K_ 35 to 62, QUAD_HD_ 63 to 81 and FOUR_K_ 82 to 108.
#define ARRIRAW_DOWNSCALE_MODES(X)                                                                                \
    X(NATIVE_3414PX) X(NATIVE_2880PX) X(NATIVE_2868PX) X(NATIVE_2578PX) X(NATIVE_6560PX) X(NATIVE_5120PX)          \
    X(NATIVE_4320PX) X(NATIVE_3168PX) X(NATIVE_3424PX) X(NATIVE_2592PX) X(NATIVE_3200PX) X(NATIVE_1920PX)          \
    X(SD_FROM_2880PX) X(HD_1_78_FROM_3414PX) X(HD_1_85_FROM_3414PX) X(HD_2_39_FROM_3414PX) X(HD_1_78_FROM_2880PX)  \
    X(HD_2_39_FROM_2880PX) X(HD_2_39_FROM_2578PX) X(HD_FROM_2880PX) X(HD_FROM_6560PX) X(HD_2_39_FROM_6560PX)       \
    X(HD_1_85_FROM_6560PX) X(HD_1_78_FROM_6560PX) X(HD_FROM_5120PX) X(HD_2_39_FROM_5120PX) X(HD_1_85_FROM_5120PX)  \
    X(HD_1_78_FROM_5120PX) X(HD_FROM_4320PX) X(HD_2_39_FROM_4320PX) X(HD_1_85_FROM_4320PX) X(HD_1_78_FROM_4320PX)  \
    X(HD_FROM_3168PX) X(HD_FROM_3200PX) X(HD_FROM_1920PX) X(TWO_K_1_78_FROM_3414PX) X(TWO_K_DCI_1_85_FROM_3414PX)  \
    X(TWO_K_1_85_FROM_3414PX) X(TWO_K_2_39_FROM_3414PX) X(TWO_K_FROM_2880PX) X(TWO_K_FROM_2868PX)                  \
    X(TWO_K_1_78_FROM_2880PX) X(TWO_K_1_78_FROM_2868PX) X(TWO_K_2_39_FROM_2880PX) X(TWO_K_DCI_1_85_FROM_2880PX)    \
    X(TWO_K_2_39_FROM_2578PX) X(TWO_K_FROM_6560PX) X(TWO_K_2_39_FROM_6560PX) X(TWO_K_1_85_FROM_6560PX)             \
    X(TWO_K_DCI_1_85_FROM_6560PX) X(TWO_K_1_78_FROM_6560PX) X(TWO_K_FROM_5120PX) X(TWO_K_2_39_FROM_5120PX)         \
    X(TWO_K_1_85_FROM_5120PX) X(TWO_K_DCI_1_85_FROM_5120PX) X(TWO_K_1_78_FROM_5120PX) X(TWO_K_FROM_4320PX)         \
    X(TWO_K_2_39_FROM_4320PX) X(TWO_K_1_85_FROM_4320PX) X(TWO_K_DCI_1_85_FROM_4320PX) X(TWO_K_1_78_FROM_4320PX)    \
    X(TWO_K_FROM_3168PX) X(TWO_K_FROM_3200PX) X(QUAD_HD_1_85_FROM_3414PX) X(QUAD_HD_2_39_FROM_3414PX)              \
    X(QUAD_HD_2_39_FROM_2880PX) X(QUAD_HD_2_39_FROM_2578PX) X(QUAD_HD_FROM_2880PX) X(QUAD_HD_FROM_6560PX)          \
    X(QUAD_HD_2_39_FROM_6560PX) X(QUAD_HD_1_85_FROM_6560PX) X(QUAD_HD_1_78_FROM_6560PX) X(QUAD_HD_FROM_5120PX)     \
    X(QUAD_HD_2_39_FROM_5120PX) X(QUAD_HD_1_85_FROM_5120PX) X(QUAD_HD_1_78_FROM_5120PX) X(QUAD_HD_FROM_4320PX)     \
    X(QUAD_HD_2_39_FROM_4320PX) X(QUAD_HD_1_85_FROM_4320PX) X(QUAD_HD_1_78_FROM_4320PX) X(QUAD_HD_FROM_3168PX)     \
    X(QUAD_HD_FROM_3200PX) X(FOUR_K_DCI_1_78_FROM_3414PX) X(FOUR_K_1_78_FROM_3414PX)                               \
    X(FOUR_K_DCI_1_85_FROM_3414PX) X(FOUR_K_1_85_FROM_3414PX) X(FOUR_K_2_39_FROM_3414PX)                           \
    X(FOUR_K_DCI_1_78_FROM_2880PX) X(FOUR_K_DCI_1_85_FROM_2880PX) X(FOUR_K_2_39_FROM_2880PX)                       \
    X(FOUR_K_2_39_FROM_2578PX) X(FOUR_K_FROM_2880PX) X(FOUR_K_FROM_6560PX) X(FOUR_K_2_39_FROM_6560PX)              \
    X(FOUR_K_1_85_FROM_6560PX) X(FOUR_K_DCI_1_85_FROM_6560PX) X(FOUR_K_1_78_FROM_6560PX) X(FOUR_K_FROM_5120PX)     \
    X(FOUR_K_2_39_FROM_5120PX) X(FOUR_K_1_85_FROM_5120PX) X(FOUR_K_DCI_1_85_FROM_5120PX)                           \
    X(FOUR_K_1_78_FROM_5120PX) X(FOUR_K_FROM_4320PX) X(FOUR_K_2_39_FROM_4320PX) X(FOUR_K_1_85_FROM_4320PX)         \
    X(FOUR_K_DCI_1_85_FROM_4320PX) X(FOUR_K_1_78_FROM_4320PX) X(FOUR_K_FROM_3168PX) X(FOUR_K_FROM_3200PX)

// Turns each name into a string literal followed by a comma, so texts and numbering come from the
// one list; the comma after the last entry is allowed in an initializer.
#define ARRIRAW_TEXT(name) #name,
const char* const downscaleModes[] = {ARRIRAW_DOWNSCALE_MODES(ARRIRAW_TEXT)};
#undef ARRIRAW_TEXT

// N is deduced from the table, so the bound follows its length. The sign is tested before the
// cast, which would turn -1 into a huge index.
template <size_t N> std::string textOf(const char* const (&texts)[N], int value)
{
    return value >= 0 && size_t(value) < N ? texts[value] : "Unknown";
}

ArriRawSDKVersion makeVersion()
{
    ArriRawSDKVersion version;
    // The newest content version that reading the metadata accepts; a header with 4 is refused.
    version.contentVersion = 3;
    const std::string text = "stand-in SDK 1.0 (image content 3)";
    // string::copy adds no terminator. Stopping one short of the array leaves its last byte at the
    // zero it was initialised with, so the text stays terminated at any length.
    text.copy(version.text, sizeof version.text - 1);
    return version;
}

} // namespace

const ArriRawSDKVersion& getArriRawSDKVersion()
{
    // Built on the first call, once even with concurrent callers, so the returned reference stays
    // valid for later use.
    static const ArriRawSDKVersion version = makeVersion();
    return version;
}

namespace ArriRawUtils {

std::string getColorSpaceAsText(ColorSpace space) { return textOf(colorSpaces, space); }
// More than a display text: classWidth in Decoder.cpp reads the output width from its prefix.
std::string getDownscaleModeAsText(DownscaleMode mode) { return textOf(downscaleModes, mode); }
std::string getDeBayeringModeAsText(DeBayeringMode mode) { return textOf(deBayeringModes, mode); }

} // namespace ArriRawUtils

} // namespace ArriRaw
