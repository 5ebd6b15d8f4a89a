#ifndef MOVIESTDIN_MOVIESTDINFBIO_H
#define MOVIESTDIN_MOVIESTDINFBIO_H

#include <ZolMovie/MovieIO.h>

namespace ZolMovie {

// Movies of images arriving on standard input, opened with a source name
// such as "dpx,start=5,end=7,fps=24.stdinfb". Reads only.
class MovieStdinFBIO : public MovieIO
{
  public:
    MovieStdinFBIO();

    std::string about() const override;
    MovieReader* movieReader() const override;
    MovieWriter* movieWriter() const override;
    // Checks the extension only: the description comes from an opened reader.
    void getMovieInfo(const std::string& path, MovieInfo& info) const override;
};

} // namespace ZolMovie

#endif
