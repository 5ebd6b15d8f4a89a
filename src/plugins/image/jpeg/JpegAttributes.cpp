/*
 * Turns what libjpeg holds after reading a header into frame-buffer attributes and colour
 * settings. addAttributes takes the EXIF fields, the ICC profile and the comments from the saved
 * marker list, so it needs a decompressor that has read its header and is not yet finished. An
 * embedded profile decides the colour space; the EXIF value, remembered while the fields are
 * walked, counts only without one.
 */
#include "JpegDecoder.h"
#include "Markers.h"

#include <ZolFB/ColorSpace.h>

#include <cstring>
#include <sstream>

namespace ZolFB {
namespace JPEG {

namespace {

constexpr int colorSpaceTag = 0xA001;

enum ExifColorSpace : unsigned
{
    ExifSRGB = 1,
    ExifAdobeRGB = 2,
    ExifUncalibrated = 0xffff
};

// Null for a value other than these three; addAttributes then writes no EXIF/ColorSpace and leaves
// its remembered value at 0, which selects no colour space.
const char* exifColorSpaceText(unsigned value)
{
    switch (value)
    {
    case ExifSRGB: return "1 (sRGB)";
    case ExifAdobeRGB: return "2 (Adobe RGB)";
    case ExifUncalibrated: return "0xffff (Uncalibrated)";
    default: return nullptr;
    }
}

const char* codedColorSpaceName(J_COLOR_SPACE space)
{
    switch (space)
    {
    case JCS_GRAYSCALE: return "GRAYSCALE";
    case JCS_RGB: return "RGB";
    case JCS_YCbCr: return "YCbCr";
    case JCS_CMYK: return "CMYK";
    case JCS_YCCK: return "YCbCrK";
    default: return "UNKNOWN";
    }
}

// "2:1:1", or "2:1:1 h, 2:1:1 v" when a component's factors differ.
std::string sampling(const jpeg_decompress_struct& info)
{
    // Both lists are built in one pass, as a later component may be the first to differ: factors
    // 2x1, 1x1, 1x1 give "2:1:1 h, 1:1:1 v", while 2x2, 1x1, 1x1 give just "2:1:1".
    std::ostringstream h, v;
    bool differ = false;
    for (int c = 0; c < info.num_components; ++c)
    {
        const jpeg_component_info& component = info.comp_info[c];
        h << (c ? ":" : "") << component.h_samp_factor;
        v << (c ? ":" : "") << component.v_samp_factor;
        differ = differ || component.h_samp_factor != component.v_samp_factor;
    }
    return differ ? h.str() + " h, " + v.str() + " v" : h.str();
}

std::string density(const jpeg_decompress_struct& info)
{
    std::ostringstream text;
    text << info.X_density;
    // With unit 1, 72 by 72 reads "72 dpi" and 72 by 36 reads "72x36 dpi". Unit 0 gets no suffix,
    // since the numbers are then only a ratio.
    if (info.Y_density != info.X_density) text << "x" << info.Y_density;
    if (info.density_unit == 1) text << " dpi";
    if (info.density_unit == 2) text << " dots/cm";
    return text.str();
}

} // namespace

void addAttributes(const jpeg_decompress_struct& info, FrameBuffer& fb)
{
    unsigned exifColorSpace = 0;
    for (const ExifField& field : exifFields(info.marker_list))
    {
        if (field.tag != colorSpaceTag)
            fb.newAttribute("EXIF/" + field.name, field.value);
        else if (const char* text = exifColorSpaceText(field.colorSpace))
        {
            fb.newAttribute("EXIF/ColorSpace", text);
            exifColorSpace = field.colorSpace;
        }
    }

    const std::vector<uint8_t> profile = iccProfile(info.marker_list);
    if (!profile.empty()) fb.setICCprofile(profile.data(), profile.size());

    for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next)
        if (m->marker == JPEG_COM)
        {
            const char* text = reinterpret_cast<const char*>(m->data);
            // Marker data need not end in a null, so the length is capped at data_length; a null
            // inside the data ends the comment early.
            fb.newAttribute("Comment", std::string(text, strnlen(text, m->data_length)));
        }

    // The order of these branches is the precedence. With no profile and an uncalibrated or absent
    // EXIF value, the buffer's colour space is not touched.
    if (!profile.empty())
    {
        fb.setPrimaryColorSpace(ColorSpace::ICCProfile());
        fb.setTransferFunction(ColorSpace::ICCProfile());
    }
    else if (exifColorSpace == ExifSRGB)
    {
        fb.setPrimaryColorSpace(ColorSpace::Rec709());
        fb.setTransferFunction(ColorSpace::sRGB());
    }
    else if (exifColorSpace == ExifAdobeRGB)
    {
        fb.setPrimaryColorSpace(ColorSpace::ICCProfile());
        fb.newAttribute(ColorSpace::ICCProfileDescription(), "Adobe RGB");
    }

    fb.newAttribute("JPEG/Sampling", sampling(info));
    fb.newAttribute("JPEG/ColorSpace", codedColorSpaceName(info.jpeg_color_space));
    // The transform code means something only if the file had an Adobe marker.
    if (info.saw_Adobe_marker) fb.newAttribute("JPEG/AdobeTransformCode", int(info.Adobe_transform));
    fb.newAttribute("JPEG/Encoding", info.arith_code ? "Arithmetic" : "Huffman");
    fb.newAttribute("JPEG/Density", density(info));
    // Written for non-square pixels only, and the test of Y_density guards the division: 1 by 2
    // gives 0.5.
    if (info.X_density != info.Y_density && info.Y_density != 0)
        fb.newAttribute("JPEG/PixelAspect", float(info.X_density) / float(info.Y_density));
    if (info.progressive_mode) fb.newAttribute("JPEG/Mode", "Progressive");
    if (info.output_gamma != 1.0) fb.newAttribute("JPEG/Gamma", float(info.output_gamma));
    fb.newAttribute("JPEG/Version",
                    std::to_string(int(info.JFIF_major_version)) + "." + std::to_string(int(info.JFIF_minor_version)));
}

} // namespace JPEG
} // namespace ZolFB
