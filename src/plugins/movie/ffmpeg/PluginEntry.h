#ifndef MOVIEFFMPEG_PLUGINENTRY_H
#define MOVIEFFMPEG_PLUGINENTRY_H

#include "Visibility.h"

#include <ZolMovie/MovieIO.h>
#include <string>

// The library's entry points: the host's movie loader finds them by name.
extern "C" {
ZOL_EXPORT ZolMovie::MovieIO* create();
ZOL_EXPORT void destroy(ZolMovie::MovieIO* object);
}

namespace ZolMovie {

// The plug-in's codec policy: false for the denied FFmpeg codec names, for
// reading and writing alike.
bool codecIsAllowed(std::string name, bool forDecoding);

// XQ_TRELVANE_USE_UPLOADED_MOVIE_FOR_STREAMING, read when the library was loaded.
bool useUploadedMovieForStreaming();

} // namespace ZolMovie

#endif
