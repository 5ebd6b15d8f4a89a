#include "Mistika/MovieMistikaIO.h"

#include "Mistika/MovieMistika.h"

#include <ZolExc/Throw.h>
#include <ZolMovie/Exception.h>

namespace ZolMovie {

namespace {
// Readable, with the 0x4 bit the host defines and looks for in this plug-in.
const unsigned int capabilities = MovieIO::MovieRead | 0x4;
} // namespace

MovieMistikaIO::MovieMistikaIO() : MovieIO("MovieMistika", "v1")
{
    addType("js", "Mistika Movie", capabilities, StringPairVector(), StringPairVector());
}

std::string MovieMistikaIO::about() const { return "Mistika Movie"; }

MovieReader* MovieMistikaIO::movieReader() const { return new MovieMistika; }

MovieWriter* MovieMistikaIO::movieWriter() const { return nullptr; }

void MovieMistikaIO::getMovieInfo(const std::string& path, MovieInfo&) const
{
    ZolExc::throwWith<IOException>("Unknown usage: ", path);
}

} // namespace ZolMovie
