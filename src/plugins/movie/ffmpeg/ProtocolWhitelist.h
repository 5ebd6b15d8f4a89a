#ifndef MOVIEFFMPEG_PROTOCOLWHITELIST_H
#define MOVIEFFMPEG_PROTOCOLWHITELIST_H

#include <string>

namespace ZolMovie {
namespace FFmpeg {

// The FFmpeg protocols a movie named `path` may be read through: "file" for a
// local path, the protocols of the URL's scheme family otherwise. A playlist,
// segment list or reference inside the movie cannot reach anything else.
std::string protocolWhitelist(const std::string& path);

} // namespace FFmpeg
} // namespace ZolMovie

#endif
