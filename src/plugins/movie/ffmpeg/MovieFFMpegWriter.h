#ifndef MOVIEFFMPEG_MOVIEFFMPEGWRITER_H
#define MOVIEFFMPEG_MOVIEFFMPEGWRITER_H

#include "FFmpegHeaders.h"
#include "TrackRecords.h"

#include <ZolMovie/MovieWriter.h>
#include <ZolMovie/ReformattingMovie.h>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ZolMovie {

class MovieFFMpegIO;

// The FFmpeg movie writer: open() picks the container from the file name and
// the encoders, reads the request (frames, rate, time base, audio layout,
// options, metadata, chapters) and opens the output; write() pulls every
// output frame and the audio ahead of it from a source movie, encodes, muxes
// and finishes the file. Whatever fails, or a writer deleted before its file
// is complete, leaves no FFmpeg object and no partial file behind.
class MovieFFMpegWriter : public MovieWriter
{
  public:
    using AudioTrack = FFmpeg::AudioTrack;
    using VideoTrack = FFmpeg::VideoTrack;

    explicit MovieFFMpegWriter(const MovieFFMpegIO* io);
    ~MovieFFMpegWriter() override;

    MovieInfo open(const MovieInfo& info, const std::string& path, const Movie::WriteRequest& request) override;
    bool write(Movie* source) override;
    bool write(Movie* source, const std::string& path, Movie::WriteRequest& request) override;

  private:
    // Set-up.
    void openSteps(const MovieInfo& info, const std::string& path, const Movie::WriteRequest& request);
    // False when the file name named no muxer and QuickTime was taken.
    bool createContainer();
    void validateCodecs(std::string& videoCodec, std::string& audioCodec);
    std::string getWriterCodec(const std::string& kind, const std::vector<std::string>& candidates) const;
    void collectWriteInfo(const std::string& videoCodec, const std::string& audioCodec);
    void collectOutputFrames();
    void collectAudioLayout();
    void addChapters();
    void addChapter(int id, int64_t start, int64_t end, const std::string& title);
    void openOutput();

    // Options, metadata and tracks.
    void applyFormatParameters();
    void setMetadata(const std::string& name, const std::string& value);
    static bool setOption(const AVOption* option, void* target, const std::string& value);
    void applyCodecParameters(AVCodecContext* context, bool consume);
    void addTrack(bool isVideo, const std::string& codecName, bool consume);
    void setUpVideoCodec(AVCodecContext* context, const AVCodec* codec, bool consume);
    void setUpAudioCodec(AVCodecContext* context, const AVCodec* codec, bool consume);
    void initVideoTrack(VideoTrack& track);
    AVPixelFormat sourcePixelFormat(AVPixelFormat encoderFormat) const;

    // Encoding.
    void encodeAll(Movie* source);
    void initRefMovie(ReformattingMovie& wrapper) const;
    void fillVideo(const Movie::FrameBufferVector& buffers, size_t trackIndex, int frameIndex, bool last);
    void checkSourceFrame(const ZolFB::FrameBuffer& buffer, const VideoTrack& track) const;
    void encodeVideo(AVCodecContext* context, AVFrame* frame, AVPacket* packet, AVStream* stream,
                     int64_t fallbackPts);
    bool fillAudio(Movie* source, double remaining, bool last);
    void encodeAudio(AVCodecContext* context, AVFrame* frame, AVPacket* packet, AVStream* stream,
                     int64_t sampleCount, int64_t ptsAfterPacket);
    void finish();

    // Frees every FFmpeg object and the sample buffer and closes the output;
    // false when closing the output failed.
    bool release();
    // release(), then removes the output file if this writer created it.
    void abandon();

    const MovieFFMpegIO* m_io;
    int m_timeScale = 0;
    bool m_audio = false;
    bool m_video = false;
    int m_frameDuration = 0;
    std::string m_reelName;
    std::vector<int> m_outputFrames;
    bool m_eightBit = true;
    std::map<std::string, std::string> m_pendingOptions;
    const AVOutputFormat* m_outputFormat = nullptr;
    AVFormatContext* m_container = nullptr;
    int64_t m_audioFrameSize = 0;
    uint8_t* m_audioSamples = nullptr;
    double m_audioClock = 0.0;
    std::vector<std::unique_ptr<AudioTrack>> m_audioTracks;
    std::vector<std::unique_ptr<VideoTrack>> m_videoTracks;

    // Set once the output file exists and is this writer's to remove on failure.
    bool m_createdFile = false;
};

} // namespace ZolMovie

#endif
