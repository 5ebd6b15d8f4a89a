#ifndef MOVIEFFMPEG_MOVIEFFMPEGREADER_H
#define MOVIEFFMPEG_MOVIEFFMPEGREADER_H

#include "FFmpegHeaders.h"
#include "TrackRecords.h"

#include <ZolAudio/Channels.h>
#include <ZolMovie/MovieReader.h>
#include <cstdint>
#include <string>
#include <vector>

namespace ZolMovie {

class MovieFFMpegIO;

// The FFmpeg movie reader: opens a movie file or URL, picks its streams, opens
// one decoder per chosen stream and describes the movie (frame range and rate,
// size, audio, timecode, chapters, metadata and colour).
class MovieFFMpegReader : public MovieReader
{
  public:
    explicit MovieFFMpegReader(const MovieFFMpegIO* io);
    ~MovieFFMpegReader() override;

    bool canConvertAudioChannels() const override;
    void imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers) override;
    void identifiersAtFrame(const ReadRequest& request, StringVector& ids) override;
    MovieReader* clone() const override;
    void preloadOpen(const std::string& path, const ReadRequest& request) override;
    void postPreloadOpen(const MovieInfo& info, const ReadRequest& request) override;
    bool needsScan() const override;
    void scan() override;
    float scanProgress() const override;

    // Opening and closing.
    bool openAVFormat();
    void findStreamInfo();
    void initializeAll();
    bool openAVCodec(int streamIndex, AVCodecContext** context, HardwareContext* hardware);
    void close();
    void trackFromStreamIndex(int streamIndex, VideoTrack*& video, AudioTrack*& audio);

    // Timing and the description of tracks.
    void collectPlaybackTiming(const std::vector<bool>& videoWanted, const std::vector<bool>& audioWanted);
    void initializeVideo(int largestHeight, int largestWidth);
    void initializeAudio();
    ZolAudio::ChannelsVector idAudioChannels(const AVChannelLayout& layout, int count) const;
    void addVideoFBAttrs(VideoTrack* track);
    void finishTrackFBAttrs(ZolFB::FrameBuffer* target, std::string name);
    static bool isImageFormat(const char* demuxerName);

    // Metadata, timecode and orientation.
    void snagMetadata(AVDictionary* tags, std::string prefix, ZolFB::FrameBuffer* target);
    int64_t getFirstFrame(AVRational frameRate);
    void populateTimecodeMetadata(const AVDictionaryEntry* entry, const AVTimecode& timecode);
    static AVRational getTimecodeRate(AVStream* stream, AVFormatContext* format);
    int snagOrientation(VideoTrack* track);
    std::string snagVideoFrameType(VideoTrack* track);
    std::string streamLang(int streamIndex);
    bool correctLang(int streamIndex);

    // Colour.
    bool snagVideoColorInformation(VideoTrack* track);
    bool snagColr(AVCodecContext* codecContext, VideoTrack* track);

  private:
    [[noreturn]] void refuseFrames() const;
    // The timecode rate of a stream, with whole-number rates for large time bases.
    AVRational timecodeRate(AVStream* stream) const;
    ZolFB::FrameBuffer& movieAttributes() { return m_info.proxy; }

    AVFormatContext* formatContext = nullptr;
    std::vector<AudioTrack*> audioTracks;
    std::vector<VideoTrack*> videoTracks;
    int32_t timecodeStream = -1;
    int64_t startFrameOffset = 0;
    const MovieFFMpegIO* io;
    bool multipleMonoTracks = false;
    bool deferOpen = false;
    bool primeDecoder = false;
    int32_t fallbackPixelFormat = -1;
};

} // namespace ZolMovie

#endif
