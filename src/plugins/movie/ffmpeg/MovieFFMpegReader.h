#ifndef MOVIEFFMPEG_MOVIEFFMPEGREADER_H
#define MOVIEFFMPEG_MOVIEFFMPEGREADER_H

#include "AudioChannelMap.h"
#include "FFmpegHeaders.h"
#include "TrackRecords.h"

#include <ZolAudio/Channels.h>
#include <ZolMovie/MovieReader.h>
#include <cstdint>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ZolMovie {

class MovieFFMpegIO;

// The FFmpeg movie reader: opens a movie file or URL, picks its streams, opens
// one decoder per chosen stream and describes the movie (frame range and rate,
// size, audio, timecode, chapters, metadata and colour); then hands out the
// pictures of any frame as frame buffers and the audio of any time window.
class MovieFFMpegReader : public MovieReader
{
  public:
    using AudioTrack = FFmpeg::AudioTrack;
    using CodecContextPtr = FFmpeg::CodecContextPtr;
    using VideoTrack = FFmpeg::VideoTrack;
    using HardwareContext = FFmpeg::HardwareContext;
    using AudioChannelMap = FFmpeg::AudioChannelMap;

    explicit MovieFFMpegReader(const MovieFFMpegIO* io);
    ~MovieFFMpegReader() override;

    bool canConvertAudioChannels() const override;
    void imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers) override;
    void identifiersAtFrame(const ReadRequest& request, StringVector& ids) override;
    size_t audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer) override;
    void audioConfigure(const AudioConfiguration& configuration) override;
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
    // Opens the stream's decoder into `context` unless it is open already; false
    // (with the reason on standard error) when the stream cannot be decoded.
    bool openAVCodec(int streamIndex, CodecContextPtr& context, HardwareContext* hardware);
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

    // Video frames: seeking, reading and the choice of the decoded picture.
    ZolFB::FrameBuffer* decodeImageAtFrame(int index, VideoTrack* track);
    void seekToFrame(int index, double frameDuration, AVStream* stream, VideoTrack* track);
    bool readPacketFromStream(int index, VideoTrack* track);
    void sendPacketToDecoder(VideoTrack* track);
    bool findImageWithBestTimestamp(int index, double frameDuration, AVStream* stream, VideoTrack* track);
    void identifier(int index, std::ostream& out);
    void readSubtitle(VideoTrack* track);
    // The "Timecode" track attribute of the picture of decode index `index`.
    void setFrameTimecode(VideoTrack* track, int index);

    // Decoded pictures into frame buffers.
    ZolFB::FrameBuffer* pictureFromFrame(int index, VideoTrack* track);
    void copyFrame(const AVFrame* source, AVFrame* target, int width, int height, bool convert, SwsContext*& scaler);
    ZolFB::FrameBuffer* jpeg2000Decode(int index, VideoTrack* track);

    // Audio.
    int64_t oneTrackAudioFillBuffer(AudioTrack* track);
    int decodeAudioForBuffer(AudioTrack* track);
    template <typename T>
    int translateAVAudio(AudioTrack* track, double maximum, int offset);

    // Colour.
    bool snagVideoColorInformation(VideoTrack* track);
    bool snagColr(AVCodecContext* codecContext, VideoTrack* track);

  private:
    // The decode index of a request's frame, and the clamped frame number it names.
    int decodeIndex(int frame, int* clampedFrame) const;
    // The frame duration of a track, in its stream's time units.
    double frameDuration(const VideoTrack* track) const;
    void seekAudio(AudioTrack* track, int64_t want);
    // The frame rate a timecode of `stream` counts in: the stream's own rate
    // when it is a plausible frame rate, else `movieRate`.
    AVRational timecodeRate(AVStream* stream, AVRational movieRate) const;
    ZolFB::FrameBuffer& movieAttributes() { return m_info.proxy; }

    AVFormatContext* formatContext = nullptr;
    std::vector<std::unique_ptr<AudioTrack>> audioTracks;
    std::vector<std::unique_ptr<VideoTrack>> videoTracks;
    // The movie's timecode, whose start is the first frame (none: no timecode).
    std::optional<AVTimecode> movieTimecode;
    int64_t startFrameOffset = 0;
    const MovieFFMpegIO* io;
    bool multipleMonoTracks = false;
    std::unique_ptr<AudioChannelMap> audioChannelMap;
    // The stream whose track read the shared demuxer last (-1: none). Another
    // track that reads on must seek first: the packets it needed were passed
    // over meanwhile.
    int demuxerStream = -1;
    bool deferOpen = false;
    bool primeDecoder = false;
    int32_t fallbackPixelFormat = -1;
};

} // namespace ZolMovie

#endif
