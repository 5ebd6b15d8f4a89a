#include "StartFrame.h"

#include <ZolExc/Throw.h>
#include <ZolMovie/Exception.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace ZolMovie {
namespace Mistika {

namespace {

// The position of the last field: "HH:MM:SS:F" is the shortest timecode.
const size_t framesField = 9;

// A two-character field as a decimal number; 0 when it has no digits.
int field(const std::string& text, size_t at) { return int(std::strtol(text.substr(at, 2).c_str(), nullptr, 10)); }

int timecodeFrame(const std::string& text, double rate, const std::string& path)
{
    if (text.size() < framesField)
        ZolExc::throwWith<IOException>("Mistika start timecode \"", text, "\" is not HH:MM:SS:FF in: ", path);
    const int seconds = field(text, 0) * 3600 + field(text, 3) * 60 + field(text, 6);
    const float frame = std::fma(float(seconds), float(rate), float(field(text, framesField)));
    // Truncated toward zero, exactly these values fit an int (NaN fits none).
    if (!(frame >= float(INT_MIN) && frame < -float(INT_MIN)))
        ZolExc::throwWith<IOException>("Mistika start timecode \"", text, "\" at ", rate,
                                       " frames a second is out of range in: ", path);
    return int(frame);
}

} // namespace

int startFrame(const std::string& text, double rate, const std::string& path)
{
    if (text.find(':') != std::string::npos) return timecodeFrame(text, rate, path);
    errno = 0;
    const long long number = std::strtoll(text.c_str(), nullptr, 10);
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX)
        ZolExc::throwWith<IOException>("Mistika start frame \"", text, "\" is out of range in: ", path);
    return int(number);
}

} // namespace Mistika
} // namespace ZolMovie
