#ifndef MOVIEFFMPEG_REPORT_H
#define MOVIEFFMPEG_REPORT_H

#include <string>

namespace ZolMovie {
namespace FFmpeg {

// Prints "WARNING: MovieFFMpeg: " (or "INFO: MovieFFMpeg: ") and the message on standard output.
void report(const std::string& message, bool warning);

} // namespace FFmpeg
} // namespace ZolMovie

#endif
