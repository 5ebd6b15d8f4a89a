#ifndef ZOLMOVIE_MOVIEREADER_H
#define ZOLMOVIE_MOVIEREADER_H

#include <ZolMovie/Movie.h>

namespace ZolMovie {

// The base of movie readers. open() runs preloadOpen (open the container) and
// then postPreloadOpen (tracks, timing, audio); readers store the file name,
// request and description themselves.
class MovieReader : public Movie
{
  public:
    MovieReader() = default;

    const std::string& filename() const { return m_filename; }
    const ReadRequest& request() const { return m_request; }

    virtual void preloadOpen(const std::string& path, const ReadRequest& request);
    virtual void postPreloadOpen(const MovieInfo& info, const ReadRequest& request);
    virtual void open(const std::string& path, const MovieInfo& info = MovieInfo(),
                      const ReadRequest& request = ReadRequest());

    // Readers that index their file before random access answer true.
    virtual bool needsScan() const;
    virtual void scan();
    virtual float scanProgress() const;

  protected:
    std::string m_filename;
    ReadRequest m_request;
    // Whether the host may ask this reader for frames from several threads at
    // once; each reader's constructor decides.
    bool m_threadSafe = true;
};

} // namespace ZolMovie

#endif
