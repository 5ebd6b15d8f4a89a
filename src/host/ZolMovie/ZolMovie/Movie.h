/*
 * Defines the interface through which pictures and sound are pulled from a movie, together with
 * the request structures that callers fill in. A subclass sets up m_info and implements the two
 * pure virtual methods; the remaining methods have defaults. Consumers read info() to learn the
 * frame range and audio format, may call audioConfigure(), and then ask frame by frame or by time
 * window.
 */
#ifndef ZOLMOVIE_MOVIE_H
#define ZOLMOVIE_MOVIE_H

#include <ZolAudio/Audio.h>
#include <ZolFB/FrameBuffer.h>
#include <ZolMovie/MovieInfo.h>
#include <ZolUtil/NamedValues.h>
#include <string>
#include <utility>
#include <vector>

namespace ZolMovie {

// The host's movie interface: pictures, identifiers, attributes and audio of a
// frame. Frame buffers handed out belong to the caller.
class Movie
{
  public:
    using FrameBufferVector = std::vector<ZolFB::FrameBuffer*>;
    using StringVector = std::vector<std::string>;
    using StringPairVector = std::vector<std::pair<std::string, std::string>>;

    // MovieReader::open() takes this structure too and stores it, so it serves both for opening
    // and for fetching a frame.
    struct ReadRequest
    {
        // Counted in the movie's own numbering, from info().start to info().end, not from zero.
        int frame = 0;
        StringVector views; // requested views or tracks; empty: the default
        bool stereo = false;
        StringPairVector parameters;
    };

    struct AudioReadRequest
    {
        double startTime = 0.0; // seconds
        double duration = 0.0;  // seconds
        // It lengthens the result by twice its value: a margin of 10 adds 20 sample frames to the
        // window.
        int margin = 0;         // samples added on both sides
    };

    // What the consumer wants to play. The base audioFillBuffer() uses layout and rate where
    // m_info gives no channels or sample rate.
    struct AudioConfiguration
    {
        ZolAudio::Layout layout = ZolAudio::Layout(2);
        double rate = 48000.0;
        size_t samples = 0; // samples per buffer
    };

    struct WriteRequest
    {
        float quality = 0.9f;
        float pixelAspect = 1.0f;
        StringPairVector parameters;
        std::string videoCodec;
        std::string audioCodec;
        int audioChannels = 2;
        double audioRate = 48000.0;
        bool useFrameList = false;
        std::vector<int> frames;
        int threads = 0;
        float fps = 0.0f;
        bool verbose = false;
        bool stereo = false;
        std::string comment;
        std::string copyright;
    };

    Movie() = default;
    virtual ~Movie();
    // Copying is barred; clone() is the way for a movie to offer a duplicate.
    Movie(const Movie&) = delete;
    Movie& operator=(const Movie&) = delete;

    // A reference to the live member, so later changes to m_info show through it.
    const MovieInfo& info() const { return m_info; }

    virtual bool hasAudio() const;
    virtual bool hasVideo() const;
    virtual bool canConvertAudioRate() const;
    virtual bool canConvertAudioChannels() const;
    virtual void imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers) = 0;
    virtual void identifiersAtFrame(const ReadRequest& request, StringVector& ids) = 0;
    // Base: nothing.
    virtual void attributesAtFrame(const ReadRequest& request, FrameBufferVector& buffers);
    // Base: silence for the whole window; returns the sample frames delivered.
    virtual size_t audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer);
    // Base: stores the configuration. An override should call it, as ReformattingMovie does, or
    // m_audioConfiguration keeps its old values.
    virtual void audioConfigure(const AudioConfiguration& configuration);
    virtual void flush();
    // Base: null (the movie cannot be cloned).
    virtual Movie* clone() const;
    virtual void invalidateFileSystemInfo();

    // The base accessors read and write m_values by name and type; being virtual, they let a
    // subclass answer some names itself.
    virtual bool getBoolAttribute(const std::string& name) const;
    virtual void setBoolAttribute(const std::string& name, bool value);
    virtual int getIntAttribute(const std::string& name) const;
    virtual void setIntAttribute(const std::string& name, int value);
    virtual std::string getStringAttribute(const std::string& name) const;
    virtual void setStringAttribute(const std::string& name, const std::string& value);
    virtual double getDoubleAttribute(const std::string& name) const;
    virtual void setDoubleAttribute(const std::string& name, double value);

  protected:
    // Filled by the subclass; hasAudio(), hasVideo() and the default audio answer depend on it.
    MovieInfo m_info;
    AudioConfiguration m_audioConfiguration;

  private:
    ZolUtil::NamedValues m_values;
};

} // namespace ZolMovie

#endif
