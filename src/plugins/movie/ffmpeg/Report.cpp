/*
 * Builds one line from a severity prefix and the message, flushed by std::endl.
 */
#include "Report.h"

#include <iostream>

namespace ZolMovie {
namespace FFmpeg {

void report(const std::string& message, bool warning)
{
    std::cout << (warning ? "WARNING: " : "INFO: ") << "MovieFFMpeg: " << message << std::endl;
}

} // namespace FFmpeg
} // namespace ZolMovie
