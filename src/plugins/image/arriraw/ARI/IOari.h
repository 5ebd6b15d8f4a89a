#ifndef ARI_IOARI_H
#define ARI_IOARI_H

#include <ZolFB/StreamingFrameBufferIO.h>

#include <atomic>
#include <memory>

namespace ArriRaw {
class ArriRawDecoderSettings;
class ArriRawImageDecoder;
class RawImageMetadata;
} // namespace ArriRaw

namespace ZolUtil {
class FileStream;
}

namespace ZolFB {

// ARRIRAW frames (".ari") through the ARRI Raw SDK: three 16-bit planes, or
// half float for ACES, with the file header and the decoder's settings and
// colour description as attributes. The decoding settings come from
// IOARI_ARGS and the attribute setters. Does not write.
class IOari : public StreamingFrameBufferIO
{
  public:
    IOari(IOType ioMethod, size_t ioSize, int ioMaxAsync);

    std::string about() const override;
    // -1: three quarters of the processors; any other value as it is.
    void setThreads(int threads);

    // "sharpness", "proxyFactor" (kept in 0..3), "iso", "enableColorimetricMode",
    // and the deprecated "downsamplingCrispness"; others are the base's.
    int getIntAttribute(const std::string& name) const override;
    void setIntAttribute(const std::string& name, int value) override;
    // "anamorphFactor" (0: the file's own), and the deprecated "downsamplingSqueeze".
    double getDoubleAttribute(const std::string& name) const override;
    using StreamingFrameBufferIO::setDoubleAttribute;
    virtual void setDoubleAttribute(const std::string& name, double value);
    // "debayer", "colorspace", "downScaleMode" by name; unknown values are ignored.
    std::string getStringAttribute(const std::string& name) const override;
    void setStringAttribute(const std::string& name, const std::string& value) override;

    void getImageInfo(const std::string& path, FBInfo& info) const override;
    void readImage(FrameBuffer& fb, const std::string& path, const ReadRequest& request) const override;
    void writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const override;

  private:
    // How the version guard reports a file newer than the SDK.
    enum class VersionReport
    {
        WarnOnce,
        ErrorLine
    };

    std::unique_ptr<ZolUtil::FileStream> readFile(const std::string& path, VersionReport report) const;
    void readMetadata(ArriRaw::ArriRawImageDecoder& decoder, ArriRaw::RawImageMetadata& metadata,
                      const ZolUtil::FileStream& file) const;
    // The settings of a decode; `pixelAspect` receives the pixel aspect ratio
    // the image is shown with.
    ArriRaw::ArriRawDecoderSettings settingsFor(const ArriRaw::RawImageMetadata& metadata, float& pixelAspect) const;
    void setDecoderAttributes(FrameBuffer& fb, const ArriRaw::ArriRawImageDecoder& decoder, float pixelAspect) const;

    int m_debayer = 5;
    int m_sdkDebayer = 5;
    int m_colorSpace = 5;
    int m_downscaleMode = 139;
    double m_anamorphFactor = 0.0;
    int m_sharpness = -999;
    int m_proxyFactor = 0;
    int m_iso = 0;
    int m_threads;
    bool m_colorimetric = false;
    mutable std::atomic<bool> m_versionWarned{false};
};

} // namespace ZolFB

#endif
