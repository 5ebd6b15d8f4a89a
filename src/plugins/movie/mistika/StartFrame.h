#ifndef MOVIEMISTIKA_STARTFRAME_H
#define MOVIEMISTIKA_STARTFRAME_H

#include <string>

namespace ZolMovie {
namespace Mistika {

// The first frame that a header's start text names: with a ':' a timecode
// HH:MM:SS:FF at `rate` (finite) frames a second, otherwise a plain frame
// number. Throws ZolMovie::IOException naming the text and `path` when the
// timecode is too short to hold its four fields or the frame number does not
// fit an int.
int startFrame(const std::string& text, double rate, const std::string& path);

} // namespace Mistika
} // namespace ZolMovie

#endif
