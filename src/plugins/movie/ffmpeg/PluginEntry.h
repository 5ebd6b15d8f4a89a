#ifndef MOVIEFFMPEG_PLUGINENTRY_H
#define MOVIEFFMPEG_PLUGINENTRY_H

#include <ZolMovie/MovieIO.h>
#include <ZolPlugin/Export.h>
#include <string>

// The library's entry points: the host's movie loader finds them by name.
ZOL_PLUGIN_ENTRY ZolMovie::MovieIO* create();
ZOL_PLUGIN_ENTRY void destroy(ZolMovie::MovieIO* object);

namespace ZolMovie {
namespace FFmpeg {

// The plug-in's codec policy: false for the denied FFmpeg codec names, for
// reading and writing alike.
bool codecIsAllowed(std::string name, bool forDecoding);

// XQ_TRELVANE_USE_UPLOADED_MOVIE_FOR_STREAMING, read when the library was loaded.
bool useUploadedMovieForStreaming();

} // namespace FFmpeg
} // namespace ZolMovie

#endif
