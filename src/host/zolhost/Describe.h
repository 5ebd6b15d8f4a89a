#ifndef ZOLHOST_DESCRIBE_H
#define ZOLHOST_DESCRIBE_H

#include <ZolFB/FBInfo.h>
#include <ZolMovie/MovieInfo.h>
#include <ostream>

namespace ZolHost {

// Prints an image description and every attribute it carries, one per line.
void describeImage(std::ostream& out, const ZolFB::FBInfo& info);
// The same for a movie, with its timing, audio and chapters.
void describeMovie(std::ostream& out, const ZolMovie::MovieInfo& info);

} // namespace ZolHost

#endif
