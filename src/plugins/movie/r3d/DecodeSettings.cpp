/*
 * Translates R3D decoding options between their text names, the SDK's enum values and what a frame
 * buffer says about its pixels. Each enum option has one constant table, searched by name or by
 * value. An unknown name gives a fixed default; an unknown value gives an empty name, a divisor of
 * 1, or a frame buffer left as it was. The functions at the end describe decoded pixels: their
 * layout, transfer function and colour space.
 */
#include "DecodeSettings.h"

#include <ZolFB/ColorSpace.h>

namespace ZolMovie {
namespace R3D {

// Several of these constants share their name with an SDK type and hide it in this namespace. That
// is why the types are written with R3DSDK:: in spite of the using directive below.
const char* const VideoDecodeMode = "VideoDecodeMode";
const char* const VideoPixelType = "VideoPixelType";
const char* const ImageGammaCurve = "ImageGammaCurve";
const char* const ImageColorSpace = "ImageColorSpace";
const char* const HdrBlendAlgorithm = "HdrBlendAlgorithm";
const char* const HdrBias = "HdrBias";

namespace {

using namespace R3DSDK;
using ZolFB::ColorSpace;
using ZolFB::FrameBuffer;

// The row for options that need nothing beyond a name and a value. The lookups below ask only for
// those two members, so the wider row types work with them too.
template <typename E> struct Named
{
    const char* name;
    E value;
};

// Rows of the tables below: a name and a value, and for some, what the value means.
template <typename Row, size_t N>
decltype(Row::value) valueNamed(const Row (&table)[N], const std::string& name, decltype(Row::value) otherwise)
{
    // The match is exact, case included, and the first row wins. "decode_full_res_premium"
    // therefore finds nothing and gives the default.
    for (const Row& row : table)
        if (name == row.name) return row.value;
    return otherwise;
}

// The result points into the table itself, so it stays valid as long as the table does. Null means
// that no row has the value.
template <typename Row, size_t N> const Row* rowOf(const Row (&table)[N], decltype(Row::value) value)
{
    for (const Row& row : table)
        if (row.value == value) return &row;
    return nullptr;
}

template <typename Row, size_t N> std::string nameIn(const Row (&table)[N], decltype(Row::value) value)
{
    // An empty name stands for a value without a row. Looked up again by name, it gives the
    // option's default and not the value it came from.
    const Row* row = rowOf(table, value);
    return row ? row->name : "";
}

struct DecodeModeRow
{
    const char* name;
    R3DSDK::VideoDecodeMode value;
    int divisor; // of the clip's width and height
};

// A quarter mode has divisor 4, which takes a 4096 x 2160 clip to 1024 x 540. The custom size mode
// has no fixed ratio to the clip and carries 1.
const DecodeModeRow decodeModes[] = {
    {"DECODE_FULL_RES_PREMIUM", DECODE_FULL_RES_PREMIUM, 1},
    {"DECODE_HALF_RES_PREMIUM", DECODE_HALF_RES_PREMIUM, 2},
    {"DECODE_HALF_RES_GOOD", DECODE_HALF_RES_GOOD, 2},
    {"DECODE_QUARTER_RES_GOOD", DECODE_QUARTER_RES_GOOD, 4},
    {"DECODE_EIGHT_RES_GOOD", DECODE_EIGHT_RES_GOOD, 8},
    {"DECODE_SIXTEENTH_RES_GOOD", DECODE_SIXTEENTH_RES_GOOD, 16},
    {"DECODE_ROCKET_CUSTOM_RES", DECODE_ROCKET_CUSTOM_RES, 1},
};

// A type added here also needs a case in shapeOf(), unless it is half-float RGB, which is the
// shape given by default.
const Named<R3DSDK::VideoPixelType> pixelTypes[] = {
    {"PixelType_HalfFloat_RGB_ACES_Int", PixelType_HalfFloat_RGB_ACES_Int},
    {"PixelType_HalfFloat_RGB_Interleaved", PixelType_HalfFloat_RGB_Interleaved},
    {"PixelType_16Bit_RGB_Interleaved", PixelType_16Bit_RGB_Interleaved},
    {"PixelType_16Bit_RGB_Planar", PixelType_16Bit_RGB_Planar},
    {"PixelType_10Bit_DPX_MethodB", PixelType_10Bit_DPX_MethodB},
    {"PixelType_8Bit_BGRA_Interleaved", PixelType_8Bit_BGRA_Interleaved},
    {"PixelType_8Bit_BGR_Interleaved", PixelType_8Bit_BGR_Interleaved},
    {"PixelType_12Bit_BGR_Interleaved", PixelType_12Bit_BGR_Interleaved},
};

struct GammaRow
{
    const char* name;
    R3DSDK::ImageGammaCurve value;
    // Kept as a function and called only when a frame buffer is described, so this table does not
    // depend on the colour space strings being constructed before it.
    const std::string& (*transfer)(); // null: no transfer function set
};

// Curves with a null function can still be chosen and named; they only add no transfer function to
// the frame buffer.
const GammaRow gammaCurves[] = {
    {"ImageGammaLinear", ImageGammaLinear, &ColorSpace::Linear},
    {"ImageGammaRec709", ImageGammaRec709, &ColorSpace::Rec709},
    {"ImageGammaREDlog", ImageGammaREDlog, &ColorSpace::RedLog},
    {"ImageGammaSRGB", ImageGammaSRGB, &ColorSpace::sRGB},
    {"ImageGammaREDlogFilm", ImageGammaREDlogFilm, &ColorSpace::RedLogFilm},
    {"ImageGammaREDspace", ImageGammaREDspace, nullptr},
    {"ImageGammaREDgamma", ImageGammaREDgamma, nullptr},
    {"ImageGammaREDgamma2", ImageGammaREDgamma2, nullptr},
    {"ImageGammaREDgamma3", ImageGammaREDgamma3, nullptr},
    {"ImageGammaREDgamma4", ImageGammaREDgamma4, nullptr},
    {"ImageGammaHDR2084", ImageGammaHDR2084, nullptr},
    {"ImageGammaBT1886", ImageGammaBT1886, nullptr},
    {"ImageGammaLog3G12", ImageGammaLog3G12, nullptr},
    {"ImageGammaLog3G10", ImageGammaLog3G10, nullptr},
};

// White, red, green, blue (x, y).
using Chromaticities = float[8];
// Read in pairs, this is white (0.3127, 0.329), red (0.64, 0.33), green (0.3, 0.6) and blue (0.15,
// 0.06). setPrimaries() relies on that order.
const Chromaticities rec709 = {0.3127f, 0.329f, 0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f};
// Used for the ACES pixel type alone; no row of colorSpaces points here. The negative y of blue is
// no slip: this primary lies outside the visible colours.
const Chromaticities aces = {0.32168f, 0.33767f, 0.7347f, 0.2653f, 0.0f, 1.0f, 0.0001f, -0.077f};
const Chromaticities redColor = {0.3216833f, 0.33767346f, 0.699747f,  0.32904693f,
                                 0.30426404f, 0.62364113f, 0.13491397f, 0.03471744f};
const Chromaticities adobe1998 = {0.3127f, 0.329f, 0.64f, 0.33f, 0.21f, 0.71f, 0.15f, 0.06f};
const Chromaticities redColor2 = {0.3216833f,  0.33767346f, 0.8786825f,    0.32496402f,
                                  0.30088872f, 0.67905474f, 0.095398694f, -0.029379327f};
const Chromaticities redColor3 = {0.3216832f, 0.3376736f,  0.70118105f,  0.32901415f,
                                  0.3006003f, 0.68378884f, 0.10815445f, -0.008688176f};
const Chromaticities dragonColor = {0.3216832f,  0.3376733f, 0.75304425f,   0.32783058f,
                                    0.29957023f, 0.7006993f, 0.079642065f, -0.05493795f};
const Chromaticities redColor4 = {0.3216833f, 0.33767346f, 0.7011806f,  0.3290137f,
                                  0.3006004f, 0.68378884f, 0.14533195f, 0.051616803f};
const Chromaticities dragonColor2 = {0.3216832f, 0.3376736f, 0.7530445f,  0.32783103f,
                                     0.2995705f, 0.7006994f, 0.14501159f, 0.051097125f};
const Chromaticities rec2020 = {0.3127f, 0.329f, 0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f};

// The colour space and the primaries are set independently, so a row may have one without the
// other.
struct ColorRow
{
    const char* name;
    R3DSDK::ImageColorSpace value;
    const std::string& (*colorSpace)(); // null: none set
    const Chromaticities* primaries;    // null: none set
};

// REDspace and sRGB borrow the Rec709 primaries under their own colour space names.
// REDWideGamutRGB gives a name but no primaries, and CameraRGB gives neither.
const ColorRow colorSpaces[] = {
    {"ImageColorCameraRGB", ImageColorCameraRGB, nullptr, nullptr},
    {"ImageColorRec709", ImageColorRec709, &ColorSpace::Rec709, &rec709},
    {"ImageColorREDspace", ImageColorREDspace, &ColorSpace::RedSpace, &rec709},
    {"ImageColorREDcolor", ImageColorREDcolor, &ColorSpace::RedColor, &redColor},
    {"ImageColorSRGB", ImageColorSRGB, &ColorSpace::sRGB, &rec709},
    {"ImageColorAdobe1998", ImageColorAdobe1998, &ColorSpace::AdobeRGB, &adobe1998},
    {"ImageColorREDcolor2", ImageColorREDcolor2, &ColorSpace::RedColor2, &redColor2},
    {"ImageColorREDcolor3", ImageColorREDcolor3, &ColorSpace::RedColor3, &redColor3},
    {"ImageColorDRAGONcolor", ImageColorDRAGONcolor, &ColorSpace::DragonColor, &dragonColor},
    {"ImageColorREDcolor4", ImageColorREDcolor4, &ColorSpace::RedColor4, &redColor4},
    {"ImageColorDRAGONcolor2", ImageColorDRAGONcolor2, &ColorSpace::DragonColor2, &dragonColor2},
    {"ImageColorRec2020", ImageColorRec2020, &ColorSpace::Rec2020, &rec2020},
    {"ImageColorREDWideGamutRGB", ImageColorREDWideGamutRGB, &ColorSpace::RedWideGamut, nullptr},
};

const Named<R3DSDK::HdrBlendAlgorithm> blendAlgorithms[] = {
    {"HDRx_SIMPLE_BLEND", HDRx_SIMPLE_BLEND},
    {"HDRx_MAGIC_MOTION", HDRx_MAGIC_MOTION},
};

// Spreads the array over eight arguments in its stored order: white, red, green, blue.
void setPrimaries(FrameBuffer& fb, const Chromaticities& c)
{
    fb.setPrimaries(c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]);
}

} // namespace

R3DSDK::VideoDecodeMode decodeModeNamed(const std::string& name)
{
    // An unknown name decodes at a quarter of the width and height, not at full size.
    return valueNamed(decodeModes, name, DECODE_QUARTER_RES_GOOD);
}

R3DSDK::VideoPixelType pixelTypeNamed(const std::string& name)
{
    // This default also settles the colour description: with the ACES type, setColorSpace()
    // ignores the colour space option.
    return valueNamed(pixelTypes, name, PixelType_HalfFloat_RGB_ACES_Int);
}

R3DSDK::ImageGammaCurve gammaCurveNamed(const std::string& name)
{
    return valueNamed(gammaCurves, name, ImageGammaLinear);
}

R3DSDK::ImageColorSpace colorSpaceNamed(const std::string& name)
{
    return valueNamed(colorSpaces, name, ImageColorREDcolor4);
}

R3DSDK::HdrBlendAlgorithm blendAlgorithmNamed(const std::string& name)
{
    return valueNamed(blendAlgorithms, name, HDRx_MAGIC_MOTION);
}

// The enum type of the argument picks the overload and with it the table, so a plain integer can
// not be passed.
std::string nameOf(R3DSDK::VideoDecodeMode mode) { return nameIn(decodeModes, mode); }
std::string nameOf(R3DSDK::VideoPixelType type) { return nameIn(pixelTypes, type); }
std::string nameOf(R3DSDK::HdrBlendAlgorithm algorithm) { return nameIn(blendAlgorithms, algorithm); }
std::string nameOf(R3DSDK::ImageGammaCurve curve) { return nameIn(gammaCurves, curve); }
std::string nameOf(R3DSDK::ImageColorSpace space) { return nameIn(colorSpaces, space); }

int divisorOf(R3DSDK::VideoDecodeMode mode)
{
    const DecodeModeRow* row = rowOf(decodeModes, mode);
    // A mode without a row counts as full size, which keeps the result at 1 or more and fit to
    // divide by.
    return row ? row->divisor : 1;
}

// The shapes are built on the first call and live until the program ends, so callers may keep the
// reference. Channel names stand in the order of the samples in memory, hence B before R for the
// BGR types.
const PixelShape& shapeOf(R3DSDK::VideoPixelType type)
{
    static const PixelShape halfRGB{false, FrameBuffer::HALF, {"R", "G", "B"}};
    static const PixelShape shortRGB{false, FrameBuffer::USHORT, {"R", "G", "B"}};
    static const PixelShape planarRGB{true, FrameBuffer::USHORT, {"R", "G", "B"}};
    // One channel name for three colours, because they share a single packed word and have no
    // samples of their own.
    static const PixelShape packed10{false, FrameBuffer::PACKED_R10_G10_B10_X2, {"RGB"}};
    static const PixelShape byteBGRA{false, FrameBuffer::UCHAR, {"B", "G", "R", "A"}};
    static const PixelShape byteBGR{false, FrameBuffer::UCHAR, {"B", "G", "R"}};
    // 12-bit samples, each in the low bits of a 16-bit word.
    static const PixelShape shortBGR{false, FrameBuffer::USHORT, {"B", "G", "R"}};
    switch (type)
    {
    case PixelType_16Bit_RGB_Interleaved: return shortRGB;
    case PixelType_16Bit_RGB_Planar: return planarRGB;
    case PixelType_10Bit_DPX_MethodB: return packed10;
    case PixelType_8Bit_BGRA_Interleaved: return byteBGRA;
    case PixelType_8Bit_BGR_Interleaved: return byteBGR;
    case PixelType_12Bit_BGR_Interleaved: return shortBGR;
    // Both half-float types come here, as does a value that has no case above.
    default: return halfRGB;
    }
}

bool isHalfFloat(R3DSDK::VideoPixelType type)
{
    // The half-float types are listed one by one. Another one would have to be added here, even
    // though shapeOf() would take it by default.
    return type == PixelType_HalfFloat_RGB_ACES_Int || type == PixelType_HalfFloat_RGB_Interleaved;
}

void setTransferFunction(ZolFB::FrameBuffer& fb, R3DSDK::ImageGammaCurve curve)
{
    const GammaRow* row = rowOf(gammaCurves, curve);
    // Without a row or a function, the frame buffer keeps the transfer function it had.
    if (row && row->transfer) fb.setTransferFunction(row->transfer());
}

void setColorSpace(ZolFB::FrameBuffer& fb, R3DSDK::ImageColorSpace space, R3DSDK::VideoPixelType type)
{
    // The pixel type is tested first because it overrules the colour space. With ImageColorRec709
    // and this type, the frame buffer gets the ACES name and primaries, not those of Rec709.
    if (type == PixelType_HalfFloat_RGB_ACES_Int)
    {
        fb.setPrimaryColorSpace(ColorSpace::ACES());
        setPrimaries(fb, aces);
        return;
    }
    const ColorRow* row = rowOf(colorSpaces, space);
    if (!row) return;
    // For REDWideGamutRGB only this line acts, and any primaries already on the frame buffer
    // remain.
    if (row->colorSpace) fb.setPrimaryColorSpace(row->colorSpace());
    if (row->primaries) setPrimaries(fb, *row->primaries);
}

} // namespace R3D
} // namespace ZolMovie
