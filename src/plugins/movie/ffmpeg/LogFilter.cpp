/*
 * Turns FFmpeg's log messages into prefixed lines on standard output, after dropping listed noise
 * and whatever exceeds the current log level.
 */
#include "LogFilter.h"

#include "FFmpegHeaders.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ZolMovie {
namespace FFmpeg {

namespace {

const char* const droppedPrefixes[] = {
    "Encoder did not produce proper pts, making some up.",
    "No accelerated colorspace conversion found from",
    "Increasing reorder buffer to",
    "sample aspect ratio already set to",
    "deprecated pixel format used, make sure you did set range correctly",
    "overread end of atom",
    "Timecode frame rate",
    "unsupported color_parameter_type",
};

bool isDropped(const char* format)
{
    // The text compared is the format before its arguments are filled in, so a prefix must stop
    // ahead of any value, as "Increasing reorder buffer to" does.
    for (const char* prefix : droppedPrefixes)
        if (std::strncmp(format, prefix, std::strlen(prefix)) == 0) return true;
    return false;
}

const char* levelWord(int level)
{
    // FFmpeg's levels fall as severity rises: AV_LOG_INFO is 32, AV_LOG_WARNING 24 and
    // AV_LOG_ERROR 16.
    if (level > AV_LOG_WARNING) return "INFO";
    if (level == AV_LOG_WARNING) return "WARNING";
    return "ERROR";
}

} // namespace

void avLogCallback(void*, int level, const char* format, va_list arguments)
{
    if (!format || isDropped(format) || level > av_log_get_level()) return;
    const std::string prefixed = std::string(levelWord(level)) + ": " + format;
    std::vprintf(prefixed.c_str(), arguments);
}

} // namespace FFmpeg
} // namespace ZolMovie
