#include <ZolMovie/MovieReader.h>

namespace ZolMovie {

void MovieReader::preloadOpen(const std::string& path, const ReadRequest& request)
{
    m_filename = path;
    m_request = request;
}

void MovieReader::postPreloadOpen(const MovieInfo&, const ReadRequest&) {}

void MovieReader::open(const std::string& path, const MovieInfo& info, const ReadRequest& request)
{
    // The reader stores name, request and description itself: the stored name
    // need not be the path, so nothing here overwrites it afterwards.
    preloadOpen(path, request);
    postPreloadOpen(info, request);
}

bool MovieReader::needsScan() const { return false; }
void MovieReader::scan() {}
float MovieReader::scanProgress() const { return 1.0f; }

} // namespace ZolMovie
