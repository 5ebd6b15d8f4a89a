/*
 * Copies the colour and text information of an opened PNG into attributes of a frame buffer. The
 * colour chunks are asked in a fixed order that decides which one wins: sRGB sets both colour
 * settings, an ICC profile fills in what is still unset, gamma supplies primaries only if there
 * are none, and explicit chromaticities replace the primaries in any case. Moving a block changes
 * the result for files with several of these chunks.
 */
#include "PngFile.h"

#include <ZolFB/ColorSpace.h>
#include <ZolMath/Vec2.h>

namespace ZolFB {
namespace PNG {

namespace {

const char* intentName(int intent)
{
    static const char* const names[] = {"PERCEPTUAL", "RELATIVE", "SATURATION", "ABSOLUTE"};
    // The value comes from the file, so it is checked against the table's four entries before it
    // is used as an index.
    return intent >= 0 && intent < 4 ? names[intent] : "-unknown-";
}

const char* colorTypeName(int colorType)
{
    switch (colorType)
    {
    case PNG_COLOR_TYPE_GRAY: return "GRAY";
    case PNG_COLOR_TYPE_RGB: return "RGB";
    case PNG_COLOR_TYPE_PALETTE: return "PALETTE";
    case PNG_COLOR_TYPE_GRAY_ALPHA: return "GRAY_ALPHA";
    case PNG_COLOR_TYPE_RGB_ALPHA: return "RGB_ALPHA";
    default: return "-unknown-";
    }
}

} // namespace

void ReadFile::addAttributes(FrameBuffer& fb) const
{
    png_structp png = m_calls.png;
    png_infop info = m_calls.info;

    int intent = 0;
    if (png_get_sRGB(png, info, &intent))
    {
        fb.setPrimaryColorSpace(ColorSpace::Rec709());
        fb.setTransferFunction(ColorSpace::sRGB());
        fb.newAttribute("PNG/sRGBIntent", intentName(intent));
    }

    png_charp profileName = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileBytes = 0;
    if (png_get_iCCP(png, info, &profileName, &compression, &profile, &profileBytes))
    {
        // In a file that also has an sRGB chunk, the sRGB settings stay and only the profile's
        // bytes are added.
        if (!fb.hasPrimaryColorSpace()) fb.setPrimaryColorSpace(ColorSpace::ICCProfile());
        if (!fb.hasTransferFunction()) fb.setTransferFunction(ColorSpace::ICCProfile());
        fb.setICCprofile(profile, profileBytes);
    }

    double gamma = 0;
    // The test for a positive value guards the division below. PNG stores the encoding exponent
    // and the attribute holds its inverse: 0.45455 becomes about 2.2.
    if (png_get_gAMA(png, info, &gamma) && gamma > 0)
    {
        if (!fb.hasPrimaryColorSpace()) fb.setPrimaryColorSpace(ColorSpace::Rec709());
        fb.newAttribute(ColorSpace::Gamma(), float(1.0 / gamma));
    }

    double white[2], red[2], green[2], blue[2];
    if (png_get_cHRM(png, info, &white[0], &white[1], &red[0], &red[1], &green[0], &green[1], &blue[0], &blue[1]))
    {
        // No check for earlier primaries here: measured chromaticities replace even the Rec709 set
        // by sRGB or gamma.
        fb.setPrimaryColorSpace(ColorSpace::Generic());
        fb.newAttribute(ColorSpace::WhitePrimary(), ZolMath::Vec2<float>(float(white[0]), float(white[1])));
        fb.newAttribute(ColorSpace::BluePrimary(), ZolMath::Vec2<float>(float(blue[0]), float(blue[1])));
        fb.newAttribute(ColorSpace::GreenPrimary(), ZolMath::Vec2<float>(float(green[0]), float(green[1])));
        fb.newAttribute(ColorSpace::RedPrimary(), ZolMath::Vec2<float>(float(red[0]), float(red[1])));
    }

    png_textp texts = nullptr;
    const int count = png_get_text(png, info, &texts, nullptr);
    // A string must not be built from a null pointer, so a missing text becomes an empty one.
    for (int i = 0; i < count; ++i)
        fb.newAttribute(std::string(texts[i].key), std::string(texts[i].text ? texts[i].text : ""));

    // This is the header's type, before any conversion: a palette file says PALETTE although its
    // buffer holds RGB or RGBA.
    fb.newAttribute("PNG/ColorType", colorTypeName(m_calls.colorType));
}

} // namespace PNG
} // namespace ZolFB
