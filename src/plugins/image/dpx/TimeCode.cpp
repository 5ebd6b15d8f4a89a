/*
 * Converts time codes between a packed 32-bit word, HH:MM:SS:FF text and a plain frame count. The
 * word holds two decimal digits per byte, hours in the top byte and frames in the lowest, so
 * 0x01020304 is 01:02:03:04. Decoding picks digit pairs out of the word, while framesToU32TC()
 * encodes by formatting text and letting timeCodeStringToU32TC() pack it.
 */
#include "DPX/TimeCode.h"

#include <lattix/tokenize.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace ZolFB {
namespace DPX {

namespace {

struct Fields
{
    int hours, minutes, seconds, frames;
};

int digitPair(unsigned int tc, int shift) { return int((tc >> (shift + 4)) & 0xF) * 10 + int((tc >> shift) & 0xF); }

Fields decode(unsigned int tc) { return {digitPair(tc, 24), digitPair(tc, 16), digitPair(tc, 8), digitPair(tc, 0)}; }

std::string format(int h, int m, int s, int f)
{
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", h, m, s, f);
    return text;
}

// Truncates toward zero, saturating (a zero or absurd rate must not overflow).
int toInt(double v)
{
    // NaN fails both range tests below, and converting it to int is undefined, so it is caught
    // first.
    if (v != v) return 0;
    if (v >= 2147483647.0) return 2147483647;
    if (v <= -2147483648.0) return -2147483647 - 1;
    return int(v);
}

// Adds round(count * fps) (the product in single precision) and truncates toward zero.
int addRounded(int sum, int count, float fps)
{
    const float product = float(count) * fps;
    // Adding just under a half sends an exact half down: one second at 29.5 fps adds 29, at 23.976
    // fps it adds 24.
    return toInt(double(sum) + std::floor(double(product) + 0.49999));
}

} // namespace

std::string U32TCToTimeCodeString(unsigned int tc)
{
    const Fields f = decode(tc);
    return format(f.hours, f.minutes, f.seconds, f.frames);
}

unsigned int timeCodeStringToU32TC(const std::string& text)
{
    std::vector<std::string> fields;
    lattix::tokenize(fields, text, ":");
    uint32_t tc = 0;
    for (size_t i = 0; i < fields.size() && i < 4; ++i)
    {
        // Reading decimal digits as hexadecimal gives the packed form directly: "12" becomes 0x12.
        // Absent fields stay zero.
        const unsigned long value = static_cast<unsigned long>(std::strtol(fields[i].c_str(), nullptr, 16));
        tc |= uint32_t(uint64_t(value) << (24 - 8 * i));
    }
    return tc;
}

int U32TCToFrames(unsigned int tc, float fps)
{
    const Fields f = decode(tc);
    int frames = f.frames;
    frames = addRounded(frames, f.seconds, fps);
    frames = addRounded(frames, f.minutes * 60, fps);
    frames = addRounded(frames, f.hours * 3600, fps);
    return frames;
}

unsigned int framesToU32TC(int frames, float fps)
{
    float c = float(frames);
    int h = 0, m = 0, s = 0;
    // The divisions below need a positive finite rate; the negated test also catches NaN.
    if (!(fps > 0.0f) || !std::isfinite(fps)) return timeCodeStringToU32TC(format(0, 0, 0, frames));
    if (c >= fps * 3600.0f)
    {
        h = toInt(std::floor(c / (fps * 3600.0f)));
        // fma rounds once, keeping the remainder accurate before it is cut to whole frames. At
        // 23.976 fps, 86400 frames give 1 hour and 86.4, cut to 86, which ends as 01:00:03:14.
        c = float(toInt(std::fma(-float(h) * 3600.0f, fps, c)));
    }
    if (c >= fps * 60.0f)
    {
        m = toInt(std::floor(c / (fps * 60.0f)));
        c = float(toInt(std::fma(-float(m) * 60.0f, fps, c)));
    }
    if (c >= fps)
    {
        s = toInt(std::floor(c / fps));
        c = float(toInt(std::fma(-float(s), fps, c)));
    }
    return timeCodeStringToU32TC(format(h, m, s, toInt(c)));
}

} // namespace DPX
} // namespace ZolFB
