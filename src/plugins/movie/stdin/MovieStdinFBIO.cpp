/*
 * Registers the source name extension with the host and makes a new reader for each request.
 */
#include "MovieStdinFBIO.h"

#include "MovieStdinFB.h"
#include "StdinSourceName.h"

#include <ZolExc/Throw.h>
#include <ZolMovie/Exception.h>
#include <ZolUtil/Path.h>

namespace ZolMovie {

MovieStdinFBIO::MovieStdinFBIO() : MovieIO("MovieStdinFB", "z") { addType(StdinFB::sourceNameExtension, 5); }

std::string MovieStdinFBIO::about() const { return "Plimb Stdin Image I/O"; }

MovieReader* MovieStdinFBIO::movieReader() const { return new MovieStdinFB; }

MovieWriter* MovieStdinFBIO::movieWriter() const { return nullptr; }

// A name with the right extension leaves the description unfilled, and standard input is not
// touched; another extension throws.
void MovieStdinFBIO::getMovieInfo(const std::string& path, MovieInfo&) const
{
    if (ZolUtil::extension(path) != StdinFB::sourceNameExtension)
        ZolExc::throwWith<IOException>("Not a stdinfb: ", path);
}

} // namespace ZolMovie
