#ifndef RAW_RAWATTRIBUTES_H
#define RAW_RAWATTRIBUTES_H

#include <ZolFB/FrameBuffer.h>

#include <libraw.h>

#include <ctime>
#include <string>

namespace ZolFB {

// The colour description (sRGB or, for "AdobeRGB", Adobe RGB primaries; linear
// transfer; rows top first) and the white balance and shooting values as text.
void setFBAttributes(FrameBuffer& fb, const libraw_data_t& data, const std::string& primaries);

// A time as "2021-Mar-05 14:02:33 UTC".
std::string utcText(time_t seconds);

} // namespace ZolFB

#endif
