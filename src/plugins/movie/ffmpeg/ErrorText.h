#ifndef MOVIEFFMPEG_ERRORTEXT_H
#define MOVIEFFMPEG_ERRORTEXT_H

#include <string>

extern "C" {
#include <libavutil/error.h>
}

namespace ZolMovie {
namespace FFmpeg {

// FFmpeg's text for an error code.
inline std::string avErr2Str(int error)
{
    char buffer[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(error, buffer, sizeof buffer);
    return buffer;
}

} // namespace FFmpeg
} // namespace ZolMovie

#endif
