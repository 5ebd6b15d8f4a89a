/*
 * Turns the metadata LibRaw holds for an opened file into a frame buffer's colour description and
 * text attributes. It reads no pixels, so it serves both a full read and an info request. The
 * helpers bound, join and round values so that each attribute becomes one readable string.
 */
#include "RawAttributes.h"

#include <ZolFB/ColorSpace.h>

#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

namespace ZolFB {

namespace {

template <size_t N>
std::string fieldText(const char (&field)[N])
{
    // The length is bounded by the array, so a field filled to its last byte without a terminator
    // is not read past its end.
    return std::string(field, strnlen(field, N));
}

template <typename... Parts>
std::string textOf(const Parts&... parts)
{
    // The fold streams the parts in order: "f/" and 2.8 become "f/2.8".
    std::ostringstream out;
    (out << ... << parts);
    return out.str();
}

// To two decimals, rounded: LibRaw's single-precision values sit just below
// the exact ones (1 / 0.004f is 249.99998), so truncating would print 249.99.
double hundredths(double value) { return std::round(value * 100.0) / 100.0; }

} // namespace

std::string utcText(time_t seconds)
{
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm t{};
    gmtime_r(&seconds, &t);
    std::ostringstream out;
    // The fill character stays in force, but setw covers only the next item, so it is repeated
    // before each number: day 5 prints as "05".
    out << std::setfill('0') << std::setw(4) << t.tm_year + 1900 << '-' << months[t.tm_mon] << '-' << std::setw(2)
        << t.tm_mday << ' ' << std::setw(2) << t.tm_hour << ':' << std::setw(2) << t.tm_min << ':' << std::setw(2)
        << t.tm_sec << " UTC";
    return out.str();
}

void setFBAttributes(FrameBuffer& fb, const libraw_data_t& data, const std::string& primaries)
{
    const bool adobe = primaries == "AdobeRGB";
    fb.setPrimaryColorSpace(adobe ? ColorSpace::AdobeRGB() : ColorSpace::sRGB());
    // Only the green primary differs between the two colour spaces; white, red and blue below are
    // shared.
    const float greenX = adobe ? 0.21f : 0.3f;
    const float greenY = adobe ? 0.71f : 0.6f;
    fb.setPrimaries(0.3127f, 0.329f, 0.64f, 0.33f, greenX, greenY, 0.15f, 0.06f);
    fb.setTransferFunction(ColorSpace::Linear());
    fb.setOrientation(FrameBuffer::TOPLEFT);

    const float* m = data.color.pre_mul;
    const libraw_imgother_t& other = data.other;
    fb.newAttribute("WhiteBalance", textOf(m[0], ", ", m[1], ", ", m[2], ", ", m[3]));
    fb.newAttribute("FocalLength", textOf(other.focal_len, "mm"));
    fb.newAttribute("Aperture", textOf("f/", hundredths(other.aperture)));
    // The exposure time is shown as a reciprocal: 0.004 seconds becomes "1/250 secs".
    fb.newAttribute("Shutter", textOf("1/", hundredths(1.0 / double(other.shutter)), " secs"));
    fb.newAttribute("ISO", textOf(other.iso_speed));
    fb.newAttribute("Model", fieldText(data.idata.model));
    fb.newAttribute("Make", fieldText(data.idata.make));
    fb.newAttribute("Created", utcText(other.timestamp));
}

} // namespace ZolFB
