/*
 * Translates between the names of de-Bayering modes, colour spaces and downscale modes and the
 * numbers behind them, and writes a colour space's description to a frame buffer. Each kind of
 * setting has a constant table in which the position of an entry is its number, so a name is
 * searched for and a number is used as an index. Unknown names give -1 and unknown numbers an
 * empty name. No state is kept; the order of the tables carries the meaning, so moving or
 * inserting an entry changes what existing numbers stand for.
 */
#include "AriSettings.h"

#include <ZolFB/ColorSpace.h>
#include <ZolMath/Mat44.h>

namespace ZolFB {
namespace ARI {

namespace {

// The first name is the one reported back. The second is an alias accepted on input, or null.
struct DebayerRow
{
    const char* names[2];
    ArriRaw::DeBayeringMode mode;
};

// The position is the plug-in's own index and differs from the SDK's mode in places: ADA_3_SW is
// index 2 with mode 3, ADA_3_HW is index 3 with mode 2. Code that needs the SDK's number has to go
// through sdkDebayerMode.
const DebayerRow debayers[] = {
    {{"ADA_1_HW", "CAMERA"}, 0}, {{"ADA_2_SW", "AMC_1"}, 1},  {{"ADA_3_SW", "ADA_3"}, 3},
    {{"ADA_3_HW", "ADA_HW"}, 2}, {{"ADA_5_HW", nullptr}, 4}, {{"ADA_5_SW", nullptr}, 5},
};

// Selects the branch of setColorDescription that describes the primaries.
enum class Primaries
{
    // Leaves the frame buffer's primaries as they are, whereas Unknown sets a name without
    // coordinates.
    None,
    Rec709,
    P3,
    Aces,
    WideGamut,
    Unknown,
    Rec2020
};

struct ColorRow
{
    const char* names[2];
    // A function pointer, so the ColorSpace string is fetched when a row is used and not while
    // this table is initialised.
    const std::string& (*transfer)();
    Primaries primaries;
};

// By the SDK's value.
const ColorRow colorSpaces[] = {
    {{"Video_ITU709", "ITU709"}, &ColorSpace::Rec709, Primaries::Rec709},
    {{"LogC_CameraNative", "CameraNative"}, &ColorSpace::ArriLogC, Primaries::None},
    {{"Video_P3", "P3"}, &ColorSpace::Rec709, Primaries::P3},
    {{"SceneLinear_Aces", "ACES"}, &ColorSpace::Linear, Primaries::Aces},
    {{"LogC_Film", "Film"}, &ColorSpace::ArriLogCFilm, Primaries::WideGamut},
    {{"LogC_WideGamut", "WideGamut"}, &ColorSpace::ArriLogC, Primaries::WideGamut},
    {{"LogC_Monochrome", nullptr}, &ColorSpace::ArriLogC, Primaries::Unknown},
    {{"Video_Monochrome", nullptr}, &ColorSpace::Rec709, Primaries::Unknown},
    {{"SceneLinear_WideGamut", nullptr}, &ColorSpace::Linear, Primaries::WideGamut},
    {{"SceneLinear_CameraNative", nullptr}, &ColorSpace::Linear, Primaries::Unknown},
    {{"Video_ITU2020", nullptr}, &ColorSpace::Rec2020, Primaries::Rec2020},
    {{"Video_DCI_D60", nullptr}, &ColorSpace::None, Primaries::Unknown},
    {{"Video_DCI_D65", nullptr}, &ColorSpace::None, Primaries::Unknown},
};

// Value 82 is set only under its name with "ZZ" in front (the name without
// it is the mode's display text, which getStringAttribute reports).
constexpr int prefixedMode = 82;
// The position is the SDK's value. The first twelve entries follow the order of nativeWidths, on
// which nativeDownscaleMode relies.
const char* const downscaleModes[] = {
    "NATIVE_3414PX", "NATIVE_2880PX", "NATIVE_2868PX", "NATIVE_2578PX", "NATIVE_6560PX", "NATIVE_5120PX",
    "NATIVE_4320PX", "NATIVE_3168PX", "NATIVE_3424PX", "NATIVE_2592PX", "NATIVE_3200PX", "NATIVE_1920PX",
    "SD_FROM_2880PX", "HD_1_78_FROM_3414PX", "HD_1_85_FROM_3414PX", "HD_2_39_FROM_3414PX",
    "HD_1_78_FROM_2880PX", "HD_2_39_FROM_2880PX", "HD_2_39_FROM_2578PX", "HD_FROM_2880PX", "HD_FROM_6560PX",
    "HD_2_39_FROM_6560PX", "HD_1_85_FROM_6560PX", "HD_1_78_FROM_6560PX", "HD_FROM_5120PX",
    "HD_2_39_FROM_5120PX", "HD_1_85_FROM_5120PX", "HD_1_78_FROM_5120PX", "HD_FROM_4320PX",
    "HD_2_39_FROM_4320PX", "HD_1_85_FROM_4320PX", "HD_1_78_FROM_4320PX", "HD_FROM_3168PX", "HD_FROM_3200PX",
    "HD_FROM_1920PX", "TWO_K_1_78_FROM_3414PX", "TWO_K_DCI_1_85_FROM_3414PX", "TWO_K_1_85_FROM_3414PX",
    "TWO_K_2_39_FROM_3414PX", "TWO_K_FROM_2880PX", "TWO_K_FROM_2868PX", "TWO_K_1_78_FROM_2880PX",
    "TWO_K_1_78_FROM_2868PX", "TWO_K_2_39_FROM_2880PX", "TWO_K_DCI_1_85_FROM_2880PX", "TWO_K_2_39_FROM_2578PX",
    "TWO_K_FROM_6560PX", "TWO_K_2_39_FROM_6560PX", "TWO_K_1_85_FROM_6560PX", "TWO_K_DCI_1_85_FROM_6560PX",
    "TWO_K_1_78_FROM_6560PX", "TWO_K_FROM_5120PX", "TWO_K_2_39_FROM_5120PX", "TWO_K_1_85_FROM_5120PX",
    "TWO_K_DCI_1_85_FROM_5120PX", "TWO_K_1_78_FROM_5120PX", "TWO_K_FROM_4320PX", "TWO_K_2_39_FROM_4320PX",
    "TWO_K_1_85_FROM_4320PX", "TWO_K_DCI_1_85_FROM_4320PX", "TWO_K_1_78_FROM_4320PX", "TWO_K_FROM_3168PX",
    "TWO_K_FROM_3200PX", "QUAD_HD_1_85_FROM_3414PX", "QUAD_HD_2_39_FROM_3414PX", "QUAD_HD_2_39_FROM_2880PX",
    "QUAD_HD_2_39_FROM_2578PX", "QUAD_HD_FROM_2880PX", "QUAD_HD_FROM_6560PX", "QUAD_HD_2_39_FROM_6560PX",
    "QUAD_HD_1_85_FROM_6560PX", "QUAD_HD_1_78_FROM_6560PX", "QUAD_HD_FROM_5120PX", "QUAD_HD_2_39_FROM_5120PX",
    "QUAD_HD_1_85_FROM_5120PX", "QUAD_HD_1_78_FROM_5120PX", "QUAD_HD_FROM_4320PX", "QUAD_HD_2_39_FROM_4320PX",
    "QUAD_HD_1_85_FROM_4320PX", "QUAD_HD_1_78_FROM_4320PX", "QUAD_HD_FROM_3168PX", "QUAD_HD_FROM_3200PX",
    "ZZFOUR_K_DCI_1_78_FROM_3414PX", "FOUR_K_1_78_FROM_3414PX", "FOUR_K_DCI_1_85_FROM_3414PX",
    "FOUR_K_1_85_FROM_3414PX", "FOUR_K_2_39_FROM_3414PX", "FOUR_K_DCI_1_78_FROM_2880PX",
    "FOUR_K_DCI_1_85_FROM_2880PX", "FOUR_K_2_39_FROM_2880PX", "FOUR_K_2_39_FROM_2578PX", "FOUR_K_FROM_2880PX",
    "FOUR_K_FROM_6560PX", "FOUR_K_2_39_FROM_6560PX", "FOUR_K_1_85_FROM_6560PX", "FOUR_K_DCI_1_85_FROM_6560PX",
    "FOUR_K_1_78_FROM_6560PX", "FOUR_K_FROM_5120PX", "FOUR_K_2_39_FROM_5120PX", "FOUR_K_1_85_FROM_5120PX",
    "FOUR_K_DCI_1_85_FROM_5120PX", "FOUR_K_1_78_FROM_5120PX", "FOUR_K_FROM_4320PX", "FOUR_K_2_39_FROM_4320PX",
    "FOUR_K_1_85_FROM_4320PX", "FOUR_K_DCI_1_85_FROM_4320PX", "FOUR_K_1_78_FROM_4320PX", "FOUR_K_FROM_3168PX",
    "FOUR_K_FROM_3200PX",
};
// Catches an added or dropped name, which would shift the values behind it. It counts the entries
// and does not check their order.
static_assert(std::size(downscaleModes) == 109, "downscale modes 0 to 108");

// The native mode of each active width.
const uint32_t nativeWidths[] = {3414, 2880, 2868, 2578, 6560, 5120, 4320, 3168, 3424, 2592, 3200, 1920};

// Works for any row type with a `names` array. N is deduced from the table, so a new row is
// searched without a change here. The match is exact, upper and lower case included, and a null
// alias is passed over before the comparison.
template <typename Row, size_t N> int indexNamed(const Row (&rows)[N], const std::string& name)
{
    for (size_t i = 0; i < N; ++i)
        for (const char* candidate : rows[i].names)
            if (candidate && name == candidate) return int(i);
    return -1;
}

} // namespace

int debayerIndexNamed(const std::string& name)
{
    // The name "fast" has no row, so it is caught before the search. Its index 6 lies just past
    // the last row, 5.
    return name == "fast" ? fastDebayer : indexNamed(debayers, name);
}

std::string debayerName(int index)
{
    if (index == fastDebayer) return "fast";
    // fastDebayer doubles as the number of rows here. A -1 from a failed debayerIndexNamed gives
    // an empty name.
    return index >= 0 && index < fastDebayer ? debayers[index].names[0] : "";
}

// Takes 0 to 5. Neither fastDebayer nor -1 has a row, so the caller has to sort them out first.
ArriRaw::DeBayeringMode sdkDebayerMode(int index) { return debayers[index].mode; }

int colorSpaceNamed(const std::string& name) { return indexNamed(colorSpaces, name); }

std::string colorSpaceName(int value)
{
    // Gives the first of the two names, so a value set through the alias ACES is reported as
    // SceneLinear_Aces.
    return value >= 0 && size_t(value) < std::size(colorSpaces) ? colorSpaces[value].names[0] : "";
}

// Compares with the stored spelling, so value 82 is found with its ZZ prefix and not under the
// name that downscaleModeName returns for it.
int downscaleModeNamed(const std::string& name)
{
    for (size_t i = 0; i < std::size(downscaleModes); ++i)
        if (name == downscaleModes[i]) return int(i);
    return -1;
}

std::string downscaleModeName(int value)
{
    if (value < 0 || size_t(value) >= std::size(downscaleModes)) return "";
    const std::string name = downscaleModes[value];
    // substr(2) drops the two letters ZZ. The other names are returned as stored and can be passed
    // back to downscaleModeNamed.
    return value == prefixedMode ? name.substr(2) : name;
}

// The position of the width is the mode itself, because downscaleModes begins with the same widths
// in the same order: 5120 is at position 5, and mode 5 is NATIVE_5120PX. The two lists have to
// stay in step.
int nativeDownscaleMode(uint32_t activeWidth)
{
    for (size_t i = 0; i < std::size(nativeWidths); ++i)
        if (nativeWidths[i] == activeWidth) return int(i);
    return -1;
}

void setColorDescription(FrameBuffer& fb, int colorSpace, bool colorimetric)
{
    // A value outside the table leaves the frame buffer untouched, transfer function included.
    if (colorSpace < 0 || size_t(colorSpace) >= std::size(colorSpaces)) return;
    const ColorRow& row = colorSpaces[colorSpace];
    fb.setTransferFunction(row.transfer());
    switch (row.primaries)
    {
    case Primaries::None: break;
    case Primaries::Rec709:
        fb.setPrimaryColorSpace(ColorSpace::Rec709());
        // The arguments are x, y pairs: the white point first, then red, green and blue. 0.3127,
        // 0.329 is D65.
        fb.setPrimaries(0.3127f, 0.329f, 0.64f, 0.33f, 0.30f, 0.60f, 0.15f, 0.06f);
        break;
    case Primaries::P3:
        fb.setPrimaryColorSpace(ColorSpace::P3());
        // The white point is the one of DCI projection, not D65 as in the Rec709 and Rec2020
        // branches.
        fb.setPrimaries(0.314f, 0.351f, 0.68f, 0.32f, 0.265f, 0.69f, 0.15f, 0.06f);
        break;
    case Primaries::Aces:
        fb.setPrimaryColorSpace(ColorSpace::ACES());
        fb.setPrimaries(0.32168f, 0.33767f, 0.7347f, 0.2653f, 0.0f, 1.0f, 0.0001f, -0.077f);
        break;
    case Primaries::Rec2020:
        fb.setPrimaryColorSpace(ColorSpace::Rec2020());
        fb.setPrimaries(0.3127f, 0.329f, 0.708f, 0.292f, 0.170f, 0.797f, 0.131f, 0.046f);
        break;
    case Primaries::Unknown: fb.setPrimaryColorSpace("Unknown"); break;
    case Primaries::WideGamut:
        // Wide gamut has two descriptions: chromaticities under the scene-referred name, or the
        // wide gamut name with an RGB to XYZ matrix. The second sets no chromaticities.
        if (colorimetric)
        {
            fb.setPrimaryColorSpace(ColorSpace::ArriSceneReferred());
            fb.setPrimaries(0.3127f, 0.329f, 0.684f, 0.313f, 0.221f, 0.848f, 0.0861f, -0.102f);
        }
        else
        {
            fb.setPrimaryColorSpace(ColorSpace::ArriWideGamut());
            ZolMath::Mat44<float> toXYZ;
            const float rows[3][3] = {{0.5983964f, 0.2712610f, 0.07690950f},
                                      {0.2908683f, 0.8233573f, -0.1157822f},
                                      {0.01444217f, 0.02917472f, 1.024923f}};
            // Fills the upper left 3 x 3 part; the fourth row and column stay as the Mat44
            // constructor leaves them.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) toXYZ[r][c] = rows[r][c];
            fb.newAttribute(ColorSpace::RGBtoXYZMatrix(), toXYZ);
        }
        break;
    }
}

} // namespace ARI
} // namespace ZolFB
