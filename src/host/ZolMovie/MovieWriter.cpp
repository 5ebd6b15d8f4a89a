/*
 * Stores what a writer needs in open(), so that the path form of write() can run open() and then
 * hand over to the subclass's write(source).
 */
#include <ZolMovie/MovieWriter.h>

#include <cstdlib>
#include <cstring>

namespace ZolMovie {

MovieWriter::~MovieWriter() = default;

MovieInfo MovieWriter::open(const MovieInfo& info, const std::string& path, const Movie::WriteRequest& request)
{
    m_filename = path;
    m_request = request;
    m_info = info;
    return m_info;
}

bool MovieWriter::write(Movie* source, const std::string& path, Movie::WriteRequest& request)
{
    open(source->info(), path, request);
    return write(source);
}

bool MovieWriter::reallyVerbose()
{
    const char* value = std::getenv("ZOL_MOVIE_REALLY_VERBOSE");
    // Unset, empty and exactly "0" mean no; even "00" means yes.
    return value && *value && std::strcmp(value, "0") != 0;
}

} // namespace ZolMovie
