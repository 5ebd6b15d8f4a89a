/*
 * Translates Targa header, footer and extension-area fields into "TARGA/..." attributes on a frame
 * buffer. The extension area is read from a byte array at fixed offsets, with small helpers
 * formatting each compound field. Unset time stamps, job times, versions and gamma are left out,
 * while text fields, the key color and the attribute type are set even when empty or zero. Nothing
 * here throws on odd values by itself.
 */
#include "Targa/TGAAttributes.h"

#include <cstring>
#include <iomanip>
#include <sstream>
#include <string>

namespace ZolFB {
namespace Targa {

namespace {

// Field offsets and widths within the extension area.
const size_t authorName = 2, authorNameWidth = 41;
// Each text field's offset plus its width gives the next field's offset: 43 + 324 = 367, where the
// date begins.
const size_t authorComments = 43, authorCommentsWidth = 324;
const size_t dateTime = 367;
const size_t jobID = 379, jobIDWidth = 41;
const size_t jobTime = 420;
const size_t softwareID = 426, softwareIDWidth = 41;
const size_t softwareVersion = 467;
const size_t keyColor = 470;
const size_t gamma = 478;
const size_t attributesType = 494;

uint16_t little16(const unsigned char* p) { return uint16_t(p[0] | p[1] << 8); }

// A fixed-width text field up to its first NUL.
std::string fieldText(const unsigned char* field, size_t width)
{
    // The search stops at the field's width, so a field filled without a NUL is returned whole and
    // the next one is not read.
    const void* nul = std::memchr(field, 0, width);
    const size_t length = nul ? size_t(static_cast<const unsigned char*>(nul) - field) : width;
    return std::string(reinterpret_cast<const char*>(field), length);
}

// The width applies to one insertion only, so it is set for every number; the fill character
// persists and is set once by the caller. Two is a minimum: 120 hours print as "120".
std::ostream& twoDigits(std::ostream& out, unsigned value) { return out << std::setw(2) << value; }

void setDateTimeStamp(FrameBuffer& fb, const unsigned char* p)
{
    // Stored as month, day, year, then the time; the text puts the year first. A zero year counts
    // as no stamp, whatever the other fields hold.
    const unsigned month = little16(p), day = little16(p + 2), year = little16(p + 4);
    const unsigned hour = little16(p + 6), minute = little16(p + 8), second = little16(p + 10);
    if (year == 0) return;
    std::ostringstream out;
    out << std::setfill('0') << std::setw(4) << year << ".";
    twoDigits(out, month) << ".";
    twoDigits(out, day) << " ";
    twoDigits(out, hour) << ":";
    twoDigits(out, minute) << ":";
    twoDigits(out, second);
    fb.newAttribute("TARGA/DateTimeStamp", out.str());
}

void setJobTime(FrameBuffer& fb, const unsigned char* p)
{
    const unsigned hours = little16(p), minutes = little16(p + 2), seconds = little16(p + 4);
    // Only an all-zero time is taken as unset; 0, 7 and 30 give "00:07:30".
    if (hours == 0 && minutes == 0 && seconds == 0) return;
    std::ostringstream out;
    out << std::setfill('0');
    twoDigits(out, hours) << ":";
    twoDigits(out, minutes) << ":";
    twoDigits(out, seconds);
    fb.newAttribute("TARGA/JobTime", out.str());
}

void setSoftwareVersion(FrameBuffer& fb, const unsigned char* p)
{
    const unsigned number = little16(p);
    const char letter = char(p[2]);
    // Both parts must be nonzero. The number holds hundredths: 213 with the letter b becomes
    // "2.13b".
    if (number == 0 || letter == 0) return;
    std::ostringstream out;
    out << number / 100.0 << letter;
    fb.newAttribute("TARGA/SoftwareVersion", out.str());
}

void setKeyColor(FrameBuffer& fb, const unsigned char* p)
{
    std::ostringstream out;
    // Widened to unsigned, since a stream would print the bytes as characters; they appear in
    // stored order.
    out << unsigned(p[0]) << ", " << unsigned(p[1]) << ", " << unsigned(p[2]) << ", " << unsigned(p[3]);
    fb.newAttribute("TARGA/KeyColor", out.str());
}

const char* attributesTypeName(int8_t type)
{
    // The host's spellings, kept as they are.
    static const char* const names[] = {"No Alpha", "Undefined Ignored", "Undefinied Not Ignored", "Unpremulted",
                                        "Premulted"};
    // The type arrives as a signed byte, so values from 128 up are negative and need the lower
    // bound before indexing.
    return type >= 0 && type <= 4 ? names[type] : "Unknown";
}

} // namespace

void readAttributes(FrameBuffer& fb, const TGAFileHeader& header)
{
    fb.newAttribute("TARGA/ImageType", typeToString(header.imageType));
    fb.newAttribute<int>("TARGA/PixelDepth", header.pixelDepth);
}

void setSignature(FrameBuffer& fb, bool footerFound)
{
    fb.newAttribute("TARGA/Signature", footerFound ? "TRUEVISION-XFILE." : "N/A");
}

void readExtensionArea(FrameBuffer& fb, const unsigned char* bytes)
{
    // The area begins with its own size; any other value means a layout these offsets do not fit,
    // and no attribute is set. The caller must supply the bytes up to and including offset 494.
    if (little16(bytes) != extensionAreaSize) return;
    fb.newAttribute("TARGA/AuthorName", fieldText(bytes + authorName, authorNameWidth));
    fb.newAttribute("TARGA/AuthorComments", fieldText(bytes + authorComments, authorCommentsWidth));
    setDateTimeStamp(fb, bytes + dateTime);
    fb.newAttribute("TARGA/JobID", fieldText(bytes + jobID, jobIDWidth));
    setJobTime(fb, bytes + jobTime);
    fb.newAttribute("TARGA/SoftwareID", fieldText(bytes + softwareID, softwareIDWidth));
    setSoftwareVersion(fb, bytes + softwareVersion);
    setKeyColor(fb, bytes + keyColor);
    const unsigned numerator = little16(bytes + gamma), denominator = little16(bytes + gamma + 2);
    // The ratio 22 / 10 gives 2.2; a zero denominator leaves the attribute unset.
    if (denominator != 0) fb.newAttribute<float>("TARGA/Gamma", float(numerator) / float(denominator));
    fb.newAttribute("TARGA/AttributeType", attributesTypeName(int8_t(bytes[attributesType])));
}

} // namespace Targa
} // namespace ZolFB
