#ifndef DPX_TIMECODE_H
#define DPX_TIMECODE_H

#include <string>

// SMPTE time codes as DPX stores them: one 32-bit word of eight BCD digits,
// hours, minutes, seconds and frames, most significant first.
namespace ZolFB {
namespace DPX {

// "hh:mm:ss:ff" of the word (each digit pair as tens * 10 + units).
std::string U32TCToTimeCodeString(unsigned int tc);
// The word of a text of up to four ":"-separated fields, each read as a
// hexadecimal number (so decimal digits become BCD digits); missing fields are 0.
unsigned int timeCodeStringToU32TC(const std::string& text);
// The frame count of a time code word at `fps` frames per second.
int U32TCToFrames(unsigned int tc, float fps);
// The time code word of a frame count at `fps` frames per second.
unsigned int framesToU32TC(int frames, float fps);

} // namespace DPX
} // namespace ZolFB

#endif
