#ifndef MOVIEFFMPEG_LOGFILTER_H
#define MOVIEFFMPEG_LOGFILTER_H

#include <cstdarg>

namespace ZolMovie {
namespace FFmpeg {

// FFmpeg's log callback: drops known noise and messages above the current log
// level, prints the rest on standard output after "INFO: ", "WARNING: " or "ERROR: ".
void avLogCallback(void* context, int level, const char* format, va_list arguments);

} // namespace FFmpeg
} // namespace ZolMovie

#endif
