#ifndef ZOLMOVIE_REFORMATTINGMOVIE_H
#define ZOLMOVIE_REFORMATTINGMOVIE_H

#include <ZolMovie/Movie.h>

namespace ZolMovie {

// A movie that delivers another movie's frames and audio reshaped for a
// consumer: YUV pictures as RGB, output resolution (nearest sample), frame
// rate (frames picked by time), channel names (missing "A" is opaque, other missing channels 0), data
// type, orientation, and audio rate (linear interpolation) and channels
// (the host's channel map). The source is not owned.
class ReformattingMovie : public Movie
{
  public:
    explicit ReformattingMovie(Movie* source);

    void setOutputResolution(int width, int height);
    void setFPS(float fps);
    void setAudio(float rate, size_t frameSize, const ZolAudio::ChannelsVector& channels);
    void setOutputChannelNames(const std::vector<std::string>& names) { m_channelNames = names; }
    void setOutputOrientation(ZolFB::FrameBuffer::Orientation orientation) { m_orientation = orientation; }
    void setOutputDataType(ZolFB::FrameBuffer::DataType type) { m_dataType = type; }

    // The source frame shown at output frame `frame`.
    int sourceFrame(int frame) const;

    void imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers) override;
    void identifiersAtFrame(const ReadRequest& request, StringVector& ids) override;
    size_t audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer) override;
    void audioConfigure(const AudioConfiguration& configuration) override;

  private:
    ZolFB::FrameBuffer* reformat(const ZolFB::FrameBuffer* image) const;
    ReadRequest sourceRequest(const ReadRequest& request) const;

    Movie* m_source;
    std::vector<std::string> m_channelNames;
    ZolFB::FrameBuffer::Orientation m_orientation;
    ZolFB::FrameBuffer::DataType m_dataType = ZolFB::FrameBuffer::UNSET;
    size_t m_audioFrameSize = 0;
};

} // namespace ZolMovie

#endif
