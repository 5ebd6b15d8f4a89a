#ifndef FFMPEG_CONTEXTPOOL_H
#define FFMPEG_CONTEXTPOOL_H

#include <ZolPlugin/Export.h>
#include <boost/thread/mutex.hpp>
#include <cstdint>
#include <list>
#include <map>
#include <utility>

struct AVCodecContext;

namespace ZolMovie {

class MovieFFMpegReader;

namespace FFmpeg {
struct VideoTrack;
struct AudioTrack;
} // namespace FFmpeg

// The process-wide pool of the readers' decoder contexts. It remembers the
// context each (reader, stream) left open, in least-recently-used order, and
// frees the oldest unused ones while their codec threads add up to the limit
// or more. Contexts stay owned by the tracks; an evicted one leaves its track
// without a context, and the reader opens a new one when it needs it.
class ContextPool
{
  public:
    struct Entry
    {
        MovieFFMpegReader* reader = nullptr;
        int streamIndex = -1;
        AVCodecContext* codecContext = nullptr;
        FFmpeg::VideoTrack* videoTrack = nullptr;
        FFmpeg::AudioTrack* audioTrack = nullptr;
        std::list<Entry*>::iterator lruPosition;
        bool reserved = false;
        bool inLru = false;
    };

    // Marks one stream's decoder as in use for the life of the object.
    class Reservation
    {
      public:
        Reservation(MovieFFMpegReader* reader, int streamIndex);
        ~Reservation();
        Reservation(const Reservation&) = delete;
        Reservation& operator=(const Reservation&) = delete;

      private:
        // The entry is found again by its key at release: the reader may have
        // flushed it meanwhile.
        MovieFFMpegReader* m_reader;
        int m_streamIndex;
        bool m_pooled = false;
    };

    explicit ContextPool(int32_t threadLimit) : threadLimit(threadLimit) {}

    // Forgets the stream's entry; called while its decoder context is still valid.
    static void flushContext(MovieFFMpegReader* reader, int streamIndex);

    // Codec threads of the contexts now cached, for the host's diagnostics.
    int32_t cachedThreads() const
    {
        boost::mutex::scoped_lock lock(mutex);
        return threadTotal;
    }

  private:
    using Key = std::pair<MovieFFMpegReader*, int>;

    void acquire(MovieFFMpegReader* reader, int streamIndex);
    void release(MovieFFMpegReader* reader, int streamIndex);
    void flush(MovieFFMpegReader* reader, int streamIndex);
    void unlink(Entry* entry);

    std::map<Key, Entry> entries;
    std::list<Entry*> lru; // front: most recently used
    mutable boost::mutex mutex;
    int32_t threadLimit;
    int32_t threadTotal = 0;
};

// Null until the host sets it; while null each reader keeps its own contexts.
extern ZOL_PLUGIN_EXPORT ContextPool* globalContextPool;

} // namespace ZolMovie

#endif
