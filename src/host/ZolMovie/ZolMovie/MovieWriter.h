#ifndef ZOLMOVIE_MOVIEWRITER_H
#define ZOLMOVIE_MOVIEWRITER_H

#include <ZolMovie/Movie.h>

namespace ZolMovie {

// The base of movie writers: open() stores the target and the request, then
// write() pulls every output frame from a source movie.
class MovieWriter
{
  public:
    MovieWriter() = default;
    virtual ~MovieWriter();
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;

    // Base: stores its arguments and returns the description to start from.
    virtual MovieInfo open(const MovieInfo& info, const std::string& path, const Movie::WriteRequest& request);
    virtual bool write(Movie* source) = 0;
    // Base: open() then write(source).
    virtual bool write(Movie* source, const std::string& path, Movie::WriteRequest& request);

    // Whether the host wants very verbose writer output (ZOL_MOVIE_REALLY_VERBOSE set and not "0").
    static bool reallyVerbose();

  protected:
    std::string m_filename;
    Movie::WriteRequest m_request;
    MovieInfo m_info;
};

} // namespace ZolMovie

#endif
