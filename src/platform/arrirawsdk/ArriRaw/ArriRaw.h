#ifndef ARRIRAW_ARRIRAW_H
#define ARRIRAW_ARRIRAW_H

// Stand-in of the ARRI Raw SDK: the calls the ARRI raw plug-in makes, over
// the synthetic frame format of README.md.

#include <ArriRaw/ArriRawMeta.h>

#include <Imath/half.h>

#include <cstddef>
#include <cstdint>
#include <string>

namespace ArriRaw {

// What every step returns: an error flag and a message.
struct ErrorValue
{
    bool isError = false;
    std::string message;
};

// The SDK's release: the newest image-content version it decodes and its text.
struct ArriRawSDKVersion
{
    uint32_t contentVersion = 0;
    char text[256] = {};
};
const ArriRawSDKVersion& getArriRawSDKVersion();

// Colour spaces 0 to 12, de-Bayering modes 0 to 5 and downscale modes 0 to
// 108 (README.md lists them); other values are refused by setup.
using ColorSpace = int;
using DeBayeringMode = int;
using DownscaleMode = int;

class RawImageMetadata
{
  public:
    const ArriRawMeta::ArriFileHeaderV3& arriFileHeader() const { return m_header; }
    ArriRawMeta::ArriFileHeaderV3& arriFileHeader() { return m_header; }

  private:
    ArriRawMeta::ArriFileHeaderV3 m_header;
};

class ArriRawDecoderSettings
{
  public:
    // The file's target colour space, exposure index, sharpness, lens squeeze
    // and downscale mode. Fails for an active image outside the full image.
    ErrorValue setFromFileHeader(const RawImageMetadata& metadata);

    void setDeBayeringMode(DeBayeringMode mode) { m_deBayering = mode; }
    void setColorSpace(ColorSpace space) { m_colorSpace = space; }
    void setDownscaleMode(DownscaleMode mode) { m_downscale = mode; }
    void setAnamorphFactor(double factor) { m_anamorphFactor = factor; }
    void setSharpness(int sharpness) { m_sharpness = sharpness; }
    void setProxyMode(bool on) { m_proxy = on; }
    void setProxyFactor(int factor) { m_proxyFactor = factor; }
    void setISO(int iso) { m_iso = iso; }

    double getAnamorphFactor() const { return m_anamorphFactor; }
    ColorSpace getColorSpace() const { return m_colorSpace; }
    DownscaleMode getDownscaleMode() const { return m_downscale; }
    DeBayeringMode getDeBayeringMode() const { return m_deBayering; }
    int getSharpness() const { return m_sharpness; }
    int getISO() const { return m_iso; }
    bool getProxyMode() const { return m_proxy; }
    int getProxyFactor() const { return m_proxyFactor; }

    // What the settings were taken from: the active image and the frame number.
    uint32_t activeWidth = 0;
    uint32_t activeHeight = 0;
    uint32_t frame = 0;
    bool damaged = false;

  private:
    DeBayeringMode m_deBayering = 5;
    ColorSpace m_colorSpace = 5;
    DownscaleMode m_downscale = 0;
    double m_anamorphFactor = 1.0;
    int m_sharpness = 100;
    bool m_proxy = false;
    int m_proxyFactor = 1;
    int m_iso = 800;
};

// Three planes of samples the decoder writes into, mapped by the caller.
template <typename T> class RgbImageDataTpl
{
  public:
    void map(T* red, T* green, T* blue, size_t rowStride, unsigned height, unsigned width, int flags)
    {
        m_planes[0] = red;
        m_planes[1] = green;
        m_planes[2] = blue;
        m_rowStride = rowStride;
        m_height = height;
        m_width = width;
        m_flags = flags;
    }
    T* plane(int c) const { return m_planes[c]; }
    size_t rowStride() const { return m_rowStride; }
    unsigned height() const { return m_height; }
    unsigned width() const { return m_width; }

  private:
    T* m_planes[3] = {};
    size_t m_rowStride = 0;
    unsigned m_height = 0;
    unsigned m_width = 0;
    int m_flags = 0;
};

class ArriRawImageDecoder
{
  public:
    ArriRawImageDecoder() = default;
    virtual ~ArriRawImageDecoder() = default;

    void setRenderMode(int mode) { m_renderMode = mode; }
    virtual void setNumCpus(int cpus);
    virtual int getNumCpus() const { return m_cpus; }

    // Parses the header at the start of the file; fails for a short file, a
    // wrong magic, a header of another size or a newer image-content version.
    ErrorValue read(RawImageMetadata& metadata, const void* data, size_t size);
    // Takes the settings the decoding uses; fails for values out of range.
    ErrorValue setup(const ArriRawDecoderSettings& settings);
    virtual void getCurrentSettings(ArriRawDecoderSettings& settings) const { settings = m_settings; }
    // The size the decoding gives for a full image of width x height.
    void getFinalDimensions(unsigned width, unsigned height, unsigned& outWidth, unsigned& outHeight) const;
    // Decodes into the mapped planes, which must have the final size.
    ErrorValue read(RgbImageDataTpl<unsigned short>& image, const void* data, size_t size);
    ErrorValue read(RgbImageDataTpl<half>& image, const void* data, size_t size);

  private:
    template <typename T> ErrorValue decode(RgbImageDataTpl<T>& image, size_t size, const char* type);

    int m_renderMode = 0;
    int m_cpus = 1;
    bool m_haveMetadata = false;
    bool m_ready = false;
    ArriRawDecoderSettings m_settings;
};

namespace ArriRawUtils {
// Display texts; "Unknown" for values out of range.
std::string getColorSpaceAsText(ColorSpace space);
std::string getDownscaleModeAsText(DownscaleMode mode);
std::string getDeBayeringModeAsText(DeBayeringMode mode);
} // namespace ArriRawUtils

} // namespace ArriRaw

#endif
