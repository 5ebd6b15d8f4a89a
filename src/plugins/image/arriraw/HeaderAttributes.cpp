/*
 * Turns the fields of an ARRIRAW file header into named frame buffer attributes.
 * setHeaderAttributes wraps the header's bytes in a Header, which reads little-endian values by
 * offset, and passes it to one function per group of attributes. These convert the raw words to
 * numbers, texts, time codes or matrices and add them to the frame buffer. Where a field is tested
 * for the unset mark, a word of all ones, its attribute is left out; other fields are written
 * whatever they hold. The groups do not depend on each other and no state is kept between calls.
 */
#include "HeaderAttributes.h"

#include <ZolMath/Mat44.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

namespace ZolFB {
namespace ARI {

namespace {

// Marks an unset field and is also what a read past the end returns, so one test covers both.
constexpr uint32_t invalidWord = 0xFFFFFFFFu;

// Little-endian fields of the header by byte offset. Every read stays inside
// the header: a field that would reach past it reads as invalid (all ones).
class Header
{
  public:
    // Keeps a pointer and copies nothing, so a Header must not outlive the file header it was made
    // from.
    explicit Header(const ArriRawMeta::ArriFileHeaderV3& header) : m_bytes(header.bytes) {}

    uint32_t u32(size_t at) const
    {
        if (!inside(at, 4)) return invalidWord;
        return uint32_t(m_bytes[at]) | uint32_t(m_bytes[at + 1]) << 8 | uint32_t(m_bytes[at + 2]) << 16 |
               uint32_t(m_bytes[at + 3]) << 24;
    }
    uint16_t u16(size_t at) const
    {
        // The shift is done in int, where even 0xFF00 fits, so no cast is needed before it as in
        // u32.
        return inside(at, 2) ? uint16_t(m_bytes[at] | m_bytes[at + 1] << 8) : uint16_t(0xFFFF);
    }
    uint8_t byte(size_t at) const { return inside(at, 1) ? m_bytes[at] : 0xFF; }
    // Takes the four bytes as the bit pattern of a float. memcpy does so without breaking the
    // aliasing rules, as a pointer cast would. A field outside the header gives NaN, since all
    // ones is a NaN pattern.
    float f32(size_t at) const
    {
        const uint32_t bits = u32(at);
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    // Refuses other NaN patterns too, not just the unset mark.
    bool validFloat(size_t at) const { return u32(at) != invalidWord && !std::isnan(f32(at)); }
    // A stored value of 0xFFFFFFFF cannot be told from an unset field.
    bool validWord(size_t at) const { return u32(at) != invalidWord; }
    // `length` bytes as they are (zeros included), 0x7F read as '?'.
    std::string text(size_t at, size_t length) const
    {
        if (!inside(at, length)) return std::string();
        // The string has the field's full width: five letters in a 32-byte field give a size of
        // 32, with the remaining bytes behind them.
        std::string out(reinterpret_cast<const char*>(m_bytes + at), length);
        for (char& c : out)
            if (c == 0x7F) c = '?';
        return out;
    }

  private:
    static bool inside(size_t at, size_t length)
    {
        // The length is compared with what is left after `at` instead of being added to it, so a
        // huge value cannot wrap around. The first test keeps the subtraction from going below
        // zero.
        return at <= ArriRawMeta::ArriFileHeaderV3::HeaderSize &&
               length <= ArriRawMeta::ArriFileHeaderV3::HeaderSize - at;
    }

    const uint8_t* m_bytes;
};

// The separator is empty before the first value and a space from then on, so joined(1, 2.5) gives
// "1 2.5". Numbers take the stream's default format of six significant digits.
template <typename... Values> std::string joined(const Values&... values)
{
    std::ostringstream out;
    const char* separator = "";
    ((out << separator << values, separator = " "), ...);
    return out.str();
}

// Three floats, 4 bytes apart. Validity is the caller's concern: an unset float would be written
// as a NaN text.
std::string floats3(const Header& h, size_t at) { return joined(h.f32(at), h.f32(at + 4), h.f32(at + 8)); }

// Two decimal digits in one byte: 0x23 gives 2 * 10 + 3 = 23. Digits above 9 are not refused, so
// 0xFF gives 165.
int bcd(unsigned value) { return int((value >> 4) * 10 + (value & 0xF)); }

// The highest byte is printed first: 0x01022314 becomes 01:02:23:14.
std::string timecode(uint32_t word)
{
    // Large enough for the worst word: four times 165 with three colons is 15 characters, plus the
    // closing zero.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", bcd(word >> 24), bcd((word >> 16) & 0xFF),
                  bcd((word >> 8) & 0xFF), bcd(word & 0xFF));
    return text;
}

std::string uuid(const Header& h, size_t at)
{
    std::string out;
    char digits[3];
    for (size_t i = 0; i < 16; ++i)
    {
        // Dashes before bytes 4, 6, 8 and 10 give the usual 8-4-4-4-12 grouping. The bytes are
        // printed in stored order.
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        std::snprintf(digits, sizeof digits, "%02x", h.byte(at + i));
        out += digits;
    }
    return out;
}

void vfxGroup(FrameBuffer& fb, const Header& h)
{
    const uint32_t length = h.u32(1080);
    // The angle is stored in units of 1e-7 degrees and its direction in a word of its own:
    // 115000000 with the flag set gives "11.5 deg E" for a longitude.
    auto flagged = [&](size_t value, size_t flag, const char* set, const char* clear) {
        return joined(h.u32(value) / 1e7, "deg", h.u32(flag) != 0 ? set : clear);
    };
    if (length > 11) fb.newAttribute("ARRI-VFX/Longitude", flagged(1096, 1092, "E", "W"));
    if (length > 19) fb.newAttribute("ARRI-VFX/Latitude", flagged(1088, 1084, "N", "S"));
    // The length at 1080 counts from that word itself. The position ends just before 1112, and
    // 1112 - 1080 = 32, hence more than 31. The tests below follow the same sum, up to 56 bytes
    // for the word at 1132.
    if (length > 31)
        fb.newAttribute("ARRI-VFX/Position",
                        joined(h.u32(1100) / 1000.0, h.u32(1104) / 1000.0, h.u32(1108) / 1000.0) + " (meters)");
    // Stored in tenths: 905 is written as 90.5.
    if (length > 43)
        fb.newAttribute("ARRI-VFX/Orientation", joined(h.u32(1112) / 10.0, h.u32(1116) / 10.0, h.u32(1120) / 10.0));
    if (length > 47)
    {
        const uint32_t master = h.u32(1124);
        fb.newAttribute("ARRI-VFX/MasterFlag", master == 1 ? "Master" : master == 2 ? "Slave" : "Independent");
    }
    if (length > 51)
    {
        const char* channels[] = {"Single", "Left Eye", "Right Eye", "Multi"};
        const uint32_t channel = h.u32(1128);
        // A value above 3 falls back to "Single", which keeps the index inside the array.
        fb.newAttribute("ARRI-VFX/ChannelInfo", channels[channel <= 3 ? channel : 0]);
    }
    if (length > 55) fb.newAttribute("ARRI-VFX/PartnerID", std::to_string(h.u32(1132)));
}

void clipGroup(FrameBuffer& fb, const Header& h)
{
    // A name with the offset and length of its text. These fields are written without a test, so
    // one full of zeros still yields an attribute.
    const std::pair<const char*, std::pair<size_t, size_t>> texts[] = {
        {"CameraClipName", {1688, 24}}, {"Notes", {1432, 256}},   {"Company", {1400, 32}},
        {"ProductionName", {1368, 32}}, {"DoP", {1336, 32}},      {"Director", {1304, 32}},
        {"TakeName", {1296, 8}},        {"SceneName", {1280, 16}}, {"ReelName", {1272, 8}},
    };
    for (const auto& t : texts) fb.newAttribute(std::string("ARRI-Clip/") + t.first, h.text(t.second.first, t.second.second));
    fb.newAttribute("ARRI-Clip/CircleTake", std::to_string(h.u32(1268)));
}

void imageGroup(FrameBuffer& fb, const Header& h)
{
    // Four consecutive words as one text, for example "0 0 2880 1620".
    auto area = [&](size_t at) { return joined(h.u32(at), h.u32(at + 4), h.u32(at + 8), h.u32(at + 12)); };
    fb.newAttribute("ARRI-Image/ActiveImage", area(36));
    fb.newAttribute("ARRI-Image/FullImage", area(52));
    const uint32_t space = h.u32(32);
    fb.newAttribute("ARRI-Image/DataSpace", space == 0 ? "Linear" : space == 1 ? "LogC" : "");
    const char* types[] = {"", "12 Bit RAW", "12 in 16 Bit RAW", "", "16 Bit RAW"};
    const uint32_t type = h.u32(28);
    // Types 0, 3 and those above 4 give an empty text; the attribute itself is still set.
    fb.newAttribute("ARRI-Image/DataType", types[type <= 4 ? type : 0]);
}

void contentGroup(FrameBuffer& fb, const Header& h)
{
    // Each triple takes 12 bytes, so the four lie back to back from 256 up to 304. The first float
    // of a triple decides whether it is written.
    const std::pair<const char*, size_t> triples[] = {{"CDL/Slope", 256},
                                                      {"CDL/Offset", 268},
                                                      {"CDL/Power", 280},
                                                      {"PrinterLights", 292}};
    for (const auto& t : triples)
        if (h.validFloat(t.second)) fb.newAttribute(std::string("ARRI-Content/") + t.first, floats3(h, t.second));
    if (h.validWord(304))
    {
        const char* modes[] = {"ARRI_LOOK_NONE", "ARRI_LOOK_ALEXA_VIDEO", "ARRI_LOOK_CDL_VIDEO", "ARRI_LOOK_CDL_LOGC"};
        const uint32_t mode = h.u32(304);
        fb.newAttribute("ARRI-Content/CdlApplicationMode", mode <= 3 ? modes[mode] : "");
    }
    if (h.validFloat(252)) fb.newAttribute("ARRI-Content/Saturation", h.f32(252));
    fb.newAttribute("ARRI-Content/LookFile", h.text(204, 32));
    const uint32_t flip = h.u32(200);
    const char* flips[] = {"", "Horizontal", "Vertical", "Both"};
    // Here 0 and an unset word both mean that there is no attribute.
    if (flip >= 1 && flip <= 3) fb.newAttribute("ARRI-Content/Flip", flips[flip]);
    // Not tested for the unset mark, so an all-ones word shows up as -1.
    fb.newAttribute("ARRI-Content/Sharpness", int(h.u32(192)));
    fb.newAttribute("ARRI-Content/LensSqueeze", h.f32(196));
    const uint32_t target = h.u32(188);
    // Converts the header's numbering to the SDK's: a header value of 2 becomes 5, which the table
    // in AriSettings.cpp lists as LogC_WideGamut.
    const ArriRaw::ColorSpace targets[] = {0, 2, 5, 4};
    fb.newAttribute("ARRI-Content/TargetColorSpace",
                    target <= 3 ? ArriRaw::ArriRawUtils::getColorSpaceAsText(targets[target]) : std::string());
    fb.newAttribute("ARRI-Content/HighlightDesaturationFlag", h.u32(184) != 0 ? "YES" : "NO");
    if (h.validFloat(180)) fb.newAttribute("ARRI-Content/ColorMatrixDesatOffset", h.f32(180));
    if (h.validFloat(176)) fb.newAttribute("ARRI-Content/ColorMatrixDesatGain", h.f32(176));
    if (h.validFloat(128))
    {
        ZolMath::Mat44<float> matrix;
        // Three rows of four floats, stored row by row: row 1, column 2 is at 128 + 4 * 6 = 152.
        // The last one ends at 176, where ColorMatrixDesatGain begins. The matrix's fourth row is
        // not in the header and keeps its constructed values.
        for (int row = 0; row < 3; ++row)
            for (int column = 0; column < 4; ++column) matrix[row][column] = h.f32(128 + 4 * size_t(4 * row + column));
        fb.newAttribute("ARRI-Content/ColorMatrix", matrix);
    }
    if (h.validWord(120)) fb.newAttribute("ARRI-Content/BlackLevel", int(h.u32(120)));
    fb.newAttribute("ARRI-Content/ExposureIndex", int(h.u32(116)));
    fb.newAttribute("ARRI-Content/WBAppliedInCameraFlag", h.u32(112) != 0 ? "YES" : "NO");
    fb.newAttribute("ARRI-Content/WhiteBalanceFactors", floats3(h, 100));
    if (h.validFloat(96)) fb.newAttribute("ARRI-Content/GreenTintFactor", h.f32(96));
    if (h.validWord(92)) fb.newAttribute("ARRI-Content/WhiteBalance", float(h.u32(92)));
    fb.newAttribute("ARRI-Content/Version", int(h.u32(88)));
}

void cameraGroup(FrameBuffer& fb, const Header& h)
{
    fb.newAttribute("ARRI-Camera/ARRI_UUID", uuid(h, 720));
    fb.newAttribute("ARRI-Camera/SupName", h.text(736, 24));
    fb.newAttribute("ARRI-Camera/CameraModel", h.text(760, 20));
    fb.newAttribute("ARRI-Camera/Product", int(h.u16(780)));
    fb.newAttribute("ARRI-Camera/SubProduct", int(h.u16(782)));
    if (h.validWord(716)) fb.newAttribute("ARRI-Camera/SubSecondFrameCount", int(h.u32(716)));
    if (h.validFloat(712)) fb.newAttribute("ARRI-Camera/ExposurePhase", h.f32(712));
    const uint32_t flags = h.u32(708);
    // Each flag adds its word with a space behind it, so a text that is not empty ends in a space.
    // Other bits are ignored.
    fb.newAttribute("ARRI-Camera/Flags", std::string(flags & 1 ? "MirrorShutterRunning " : "") +
                                             (flags & 2 ? "VariFrame " : ""));
    fb.newAttribute("ARRI-Camera/RecorderType", h.text(676, 32));
    fb.newAttribute("ARRI-Camera/CameraType", h.text(668, 8));
    // A 64-bit number with the low word first. Both halves must be set, or the number would be
    // mixed with an all-ones half.
    if (h.validWord(616) && h.validWord(620))
        fb.newAttribute("ARRI-Camera/MagazineSerialNumber", uint64_t(h.u32(616)) | uint64_t(h.u32(620)) << 32);
    // The offsets are 16 bytes apart; the first word at each is the time code in the packed digits
    // that timecode() expects.
    const std::pair<const char*, size_t> timecodes[] = {
        {"RecRunRegen", 536},         {"RecRunClipCode", 520},       {"RecRunEdgeCode", 504},
        {"IntFreeRunToD", 472},       {"IntFreeRunUserDefined", 488}, {"Ext_VITC_FreeRun", 456},
        {"Ext_LTC_FreeRun", 440},     {"Master", 424},
    };
    for (const auto& t : timecodes)
        if (h.validWord(t.second)) fb.newAttribute(std::string("ARRI-Camera/") + t.first, timecode(h.u32(t.second)));
    // Stored in thousandths, so 23976 gives 23.976. The sensor rate and the shutter angle use the
    // same scale, while the exposure time is divided by a million.
    if (h.validWord(420)) fb.newAttribute("ARRI-Camera/ProjectFps", float(h.u32(420) / 1000.0));
    if (h.validWord(416)) fb.newAttribute("ARRI-Camera/SensorFps", float(h.u32(416) / 1000.0));
    if (h.validWord(412)) fb.newAttribute("ARRI-Camera/SpeedRampEndFrame", int(h.u32(412)));
    if (h.validWord(408)) fb.newAttribute("ARRI-Camera/SpeedRampStartFrame", int(h.u32(408)));
    if (h.validWord(404)) fb.newAttribute("ARRI-Camera/SpeedRampDuration", int(h.u32(404)));
    if (h.validWord(400)) fb.newAttribute("ARRI-Camera/ShutterAngle", float(h.u32(400) / 1000.0));
    if (h.validWord(396)) fb.newAttribute("ARRI-Camera/ExposureTime", float(h.u32(396) / 1000000.0));
    char text[64];
    if (h.validWord(388))
    {
        // One decimal digit per byte, units before tens, unlike the packed digits elsewhere: 5, 0
        // at 390 and 0, 3 at 388 print as 05:30.
        auto pair = [&](size_t at) { return h.byte(at) + 10 * h.byte(at + 1); };
        std::snprintf(text, sizeof text, "%02d:%02d UTC %02d:%02d DST", pair(390), pair(388), pair(394), pair(392));
        fb.newAttribute("ARRI-Camera/SysImageTimeZone", std::string(text));
    }
    if (h.validWord(384))
    {
        // Packed digits with the highest byte first: a date of 0x20150314 and a time of 0x10203005
        // print as 2015-03-14 10:20:30.05.
        const uint32_t date = h.u32(380), time = h.u32(384);
        std::snprintf(text, sizeof text, "%02d%02d-%02d-%02d %02d:%02d:%02d.%02d", bcd(date >> 24),
                      bcd((date >> 16) & 0xFF), bcd((date >> 8) & 0xFF), bcd(date & 0xFF), bcd(time >> 24),
                      bcd((time >> 16) & 0xFF), bcd((time >> 8) & 0xFF), bcd(time & 0xFF));
        fb.newAttribute("ARRI-Camera/SysImageCreationTime", std::string(text));
    }
    fb.newAttribute("ARRI-Camera/CameraIndex", int(h.u32(376)));
    fb.newAttribute("ARRI-Camera/CameraID", int(h.u32(372)));
    if (h.validWord(368)) fb.newAttribute("ARRI-Camera/CameraSerialNumber", int(h.u32(368)));
    fb.newAttribute("ARRI-Camera/FirmwareVersion", int(h.u32(364)));
    fb.newAttribute("ARRI-Camera/CameraRevision", int(h.u32(360)));
    fb.newAttribute("ARRI-Camera/CameraTypeID", int(h.u32(356)));
}

void lensGroup(FrameBuffer& fb, const Header& h)
{
    fb.newAttribute("ARRI-Lens/LensModel", h.text(920, 32));
    const std::pair<const char*, size_t> words[] = {{"IR_BlackFilter", 916}, {"IR_Filter", 912}, {"UV_Filter", 908}};
    for (const auto& w : words)
        if (h.validWord(w.second)) fb.newAttribute(std::string("ARRI-Lens/") + w.first, int(h.u32(w.second)));
    // The two ND fields are 16-bit halves of one word, each with its own mark of 0xFFFF, so one
    // can be left out while the other is written.
    if (h.u16(904) != 0xFFFF) fb.newAttribute("ARRI-Lens/ND_FilterType", int(h.u16(904)));
    if (h.u16(906) != 0xFFFF) fb.newAttribute("ARRI-Lens/ND_FilterDensity", int(h.u16(906)));
    // Read as signed before the conversion: -100 taken as unsigned would come out near 4.29e9.
    if (h.validWord(900)) fb.newAttribute("ARRI-Lens/Aperture", float(int32_t(h.u32(900))));
    if (h.validWord(896)) fb.newAttribute("ARRI-Lens/LensSerialNumber", int(h.u32(896)));
    if (h.validWord(892)) fb.newAttribute("ARRI-Lens/FocalLengthMM", int(h.u32(892)));
    if (h.validWord(888)) fb.newAttribute("ARRI-Lens/FocusDistance", float(h.u32(888)));
    if (h.validWord(884)) fb.newAttribute("ARRI-Lens/FocusUnit", h.u32(884) != 0 ? "Meter" : "Foot");
}

void soundGroup(FrameBuffer& fb, const Header& h)
{
    fb.newAttribute("ARRI-Sound/AudioDataSize", int(h.u32(2000)));
    const std::pair<const char*, size_t> texts[] = {{"Info", 1964},          {"TakeFileName", 1932},
                                                    {"SceneFileName", 1900}, {"SoundRollName", 1868},
                                                    {"SoundFileName", 1836}};
    for (const auto& t : texts) fb.newAttribute(std::string("ARRI-Sound/") + t.first, h.text(t.second, 32));
    if (h.validWord(1820)) fb.newAttribute("ARRI-Sound/TimeCode", timecode(h.u32(1820)));
    // The last two attributes go directly under ARRI/. This one comes from the file, the next from
    // the SDK in use.
    fb.newAttribute("ARRI/Version", int(h.u32(12)));
    const ArriRaw::ArriRawSDKVersion& version = ArriRaw::getArriRawSDKVersion();
    // Takes the whole character array, so zeros behind the visible text become part of the string.
    fb.newAttribute("ARRI/RAWSDKVersion", std::string(version.text, sizeof version.text));
}

} // namespace

// The header is needed only during the call, since the Header view ends with it.
void setHeaderAttributes(FrameBuffer& fb, const ArriRawMeta::ArriFileHeaderV3& header)
{
    const Header h(header);
    vfxGroup(fb, h);
    clipGroup(fb, h);
    imageGroup(fb, h);
    contentGroup(fb, h);
    cameraGroup(fb, h);
    lensGroup(fb, h);
    soundGroup(fb, h);
}

} // namespace ARI
} // namespace ZolFB
