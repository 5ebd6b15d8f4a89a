#ifndef MOVIESTDIN_MOVIESTDINFB_H
#define MOVIESTDIN_MOVIESTDINFB_H

#include <ZolFB/FrameBufferIO.h>
#include <ZolMovie/MovieReader.h>
#include <ZolUtil/StdinReadCancel.h>
#include <atomic>
#include <lattix/thread_group.h>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZolMovie {

// A movie of the images that arrive one after another on standard input. One
// worker reads them in order through the image plug-in of the format the
// source name gives; a frame not read yet is served as a 2 x 2 blank
// placeholder marked "RequestedFrameLoading", so the caller never waits.
// Frames handed out share the cached pixels and are valid while the reader lives.
class MovieStdinFB : public MovieReader
{
  public:
    MovieStdinFB();
    // Stops the worker, ending a read that waits for a stalled producer.
    ~MovieStdinFB() override;

    void preloadOpen(const std::string& path, const ReadRequest& request) override;
    void postPreloadOpen(const MovieInfo& info, const ReadRequest& request) override;
    void imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers) override;
    void identifiersAtFrame(const ReadRequest& request, StringVector& ids) override;

  private:
    static void cacheFrames(void* reader);
    void cacheFrames();
    // The cached frame if it has arrived; null otherwise. Caller holds m_cacheMutex.
    ZolFB::FrameBuffer* arrivedFrame(int frame) const;
    void serveCached(ZolFB::FrameBuffer& cached, int frame, ZolFB::FrameBuffer& output) const;

    std::unique_ptr<lattix::thread_group> m_worker;
    // Frames from the first on, one slot added as each has been read (filled,
    // or left empty by a failed read), so a wide range costs nothing up front.
    std::vector<std::unique_ptr<ZolFB::FrameBuffer>> m_cache;
    std::mutex m_cacheMutex;
    const ZolFB::FrameBufferIO* m_imagePlugin = nullptr;
    std::atomic<bool> m_stop{false};
    std::string m_formatName;
    ZolUtil::StdinReadCancel m_stdinCancel;
};

} // namespace ZolMovie

#endif
