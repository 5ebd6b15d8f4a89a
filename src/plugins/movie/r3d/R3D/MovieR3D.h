#ifndef R3D_MOVIER3D_H
#define R3D_MOVIER3D_H

#include <R3DSDK/R3DSDK.h>
#include <ZolMovie/MovieReader.h>

namespace ZolMovie {

class MovieR3DIO;

// A reader of one RED clip: one frame per request, decoded by the SDK with the
// reader's six decode settings (string attributes, first copied from the
// plug-in object), with the clip's colour description and metadata as
// attributes. Frames are numbered from 1.
class MovieR3D : public MovieReader
{
  public:
    explicit MovieR3D(const MovieR3DIO& io);

    void open(const std::string& path, const MovieInfo& info = MovieInfo(),
              const ReadRequest& request = ReadRequest()) override;
    void imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers) override;
    void identifiersAtFrame(const ReadRequest& request, StringVector& ids) override;
    size_t audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer) override;
    void flush() override;
    Movie* clone() const override;

    bool getBoolAttribute(const std::string& name) const override;
    void setBoolAttribute(const std::string& name, bool value) override;
    int getIntAttribute(const std::string& name) const override;
    void setIntAttribute(const std::string& name, int value) override;
    // The six decode settings by name; other names are the base's.
    std::string getStringAttribute(const std::string& name) const override;
    // The six decode settings; other names are reported and ignored.
    void setStringAttribute(const std::string& name, const std::string& value) override;
    double getDoubleAttribute(const std::string& name) const override;
    void setDoubleAttribute(const std::string& name, double value) override;

  private:
    int clampedFrame(int frame) const;
    std::string identifier(int frame) const;
    void decode(int frame, ZolFB::FrameBuffer& fb);
    void setColorAttributes(ZolFB::FrameBuffer& fb) const;
    void setMetadata(ZolFB::FrameBuffer& fb, size_t sdkFrame) const;

    R3DSDK::Clip m_clip;
    R3DSDK::ImageProcessingSettings m_settings;
    R3DSDK::VideoDecodeMode m_decodeMode = R3DSDK::DECODE_QUARTER_RES_GOOD;
    R3DSDK::VideoPixelType m_pixelType = R3DSDK::PixelType_HalfFloat_RGB_ACES_Int;
    R3DSDK::ImageGammaCurve m_gammaCurve = R3DSDK::ImageGammaLinear;
    R3DSDK::ImageColorSpace m_colorSpace = R3DSDK::ImageColorREDcolor4;
    R3DSDK::HdrBlendAlgorithm m_blendAlgorithm = R3DSDK::HDRx_MAGIC_MOTION;
    float m_bias = 0.0f;
    bool m_hdrx = false;
    const MovieR3DIO& m_io;
};

} // namespace ZolMovie

#endif
