#ifndef R3DSDK_R3DSDK_H
#define R3DSDK_R3DSDK_H

// Stand-in of the RED R3D SDK: the calls the RED movie reader makes, over the
// synthetic clip format of README.md. Pixels come from the run-time decoder
// library (REDR3D.so) that InitializeSdk loads.

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace R3DSDK {

// Release the stand-in answers for.
constexpr int SdkVersionMajor = 8;
constexpr int SdkVersionMinor = 4;

// InitializeSdk results.
enum InitializeStatus
{
    ISInitializeOK = 0,
    ISLibraryNotFound = 1,
    ISLibraryDamaged = 2,
    ISAlreadyInitialized = 3
};

// Clip::Status values.
enum LoadStatus
{
    LSClipLoaded = 0,
    LSNotAnR3DFile = 1,
    LSFileOpenError = 2,
    LSClipDamaged = 3,
    LSSdkNotInitialized = 4,
    LSNotLoaded = 5
};

// DecodeVideoFrame / VideoTrackDecodeFrame results.
enum DecodeStatus
{
    DSDecodeOK = 0,
    DSRequestOutOfRange = 1,
    DSOutputBufferInvalid = 2,
    DSDecodeFailed = 3,
    DSNoClipOpen = 4,
    DSInvalidTrack = 5,
    DSSdkNotInitialized = 6
};

enum VideoDecodeMode
{
    DECODE_FULL_RES_PREMIUM,
    DECODE_HALF_RES_PREMIUM,
    DECODE_HALF_RES_GOOD,
    DECODE_QUARTER_RES_GOOD,
    DECODE_EIGHT_RES_GOOD,
    DECODE_SIXTEENTH_RES_GOOD,
    DECODE_ROCKET_CUSTOM_RES
};

enum VideoPixelType
{
    PixelType_16Bit_RGB_Planar,
    PixelType_16Bit_RGB_Interleaved,
    PixelType_8Bit_BGRA_Interleaved,
    PixelType_10Bit_DPX_MethodB,
    PixelType_12Bit_BGR_Interleaved,
    PixelType_8Bit_BGR_Interleaved,
    PixelType_HalfFloat_RGB_Interleaved,
    PixelType_HalfFloat_RGB_ACES_Int
};

enum ImageGammaCurve
{
    ImageGammaLinear,
    ImageGammaRec709,
    ImageGammaREDlog,
    ImageGammaSRGB,
    ImageGammaREDlogFilm,
    ImageGammaREDspace,
    ImageGammaREDgamma,
    ImageGammaREDgamma2,
    ImageGammaREDgamma3,
    ImageGammaREDgamma4,
    ImageGammaHDR2084,
    ImageGammaBT1886,
    ImageGammaLog3G12,
    ImageGammaLog3G10
};

enum ImageColorSpace
{
    ImageColorCameraRGB,
    ImageColorRec709,
    ImageColorREDspace,
    ImageColorREDcolor,
    ImageColorSRGB,
    ImageColorAdobe1998,
    ImageColorREDcolor2,
    ImageColorREDcolor3,
    ImageColorDRAGONcolor,
    ImageColorREDcolor4,
    ImageColorDRAGONcolor2,
    ImageColorRec2020,
    ImageColorREDWideGamutRGB
};

enum HdrBlendAlgorithm
{
    HDRx_SIMPLE_BLEND,
    HDRx_MAGIC_MOTION
};

struct ImageProcessingSettings
{
    ImageGammaCurve GammaCurve = ImageGammaREDlogFilm;
    ImageColorSpace ColorSpace = ImageColorREDWideGamutRGB;
};

struct HdrProcessingSettings
{
    HdrBlendAlgorithm BlendAlgorithm = HDRx_MAGIC_MOTION;
    float Bias = 0.0f;
};

// One decode: where and how the frame is written. Not owned: the buffer and
// the settings.
struct VideoDecodeJob
{
    VideoDecodeMode Mode = DECODE_FULL_RES_PREMIUM;
    VideoPixelType PixelType = PixelType_16Bit_RGB_Planar;
    void* OutputBuffer = nullptr;
    size_t OutputBufferSize = 0; // bytes
    size_t BytesPerRow = 0;
    ImageProcessingSettings* ImageProcessing = nullptr;
    HdrProcessingSettings* HdrProcessing = nullptr; // null: no blending of HDRx tracks
};

// Key/value items, in file order.
class Metadata
{
  public:
    using Items = std::vector<std::pair<std::string, std::string>>;

    size_t MetadataCount() const { return m_items.size(); }
    // Empty text for an index out of range.
    std::string MetadataItemKey(size_t index) const;
    std::string MetadataItemAsString(size_t index) const;
    // The item of that key read as a decimal integer, 0 when missing.
    int MetadataItemAsInt(const std::string& key) const;

    void assign(Items items) { m_items = std::move(items); }

  private:
    Items m_items;
};

struct ClipFile;

class Clip
{
  public:
    Clip();
    ~Clip();
    Clip(const Clip&) = delete;
    Clip& operator=(const Clip&) = delete;

    LoadStatus LoadFrom(const char* path);
    LoadStatus Status() const { return m_status; }

    size_t Width() const;
    size_t Height() const;
    size_t VideoFrameCount() const;
    float VideoAudioFramerate() const;
    // "hdr_mode" is the header's HDR mode; other keys are clip metadata items.
    int MetadataItemAsInt(const std::string& key) const;
    size_t MetadataCount() const;
    std::string MetadataItemKey(size_t index) const;
    std::string MetadataItemAsString(size_t index) const;

    bool GetDefaultImageProcessingSettings(ImageProcessingSettings& settings) const;
    // 0 when the frame has metadata of its own.
    int GetFrameMetadata(Metadata& metadata, size_t frame) const;

    // Frame numbers start at 0. Without HDR settings in the job an HDRx clip
    // gives its track 0.
    DecodeStatus DecodeVideoFrame(size_t frame, const VideoDecodeJob& job) const;
    DecodeStatus VideoTrackDecodeFrame(size_t track, size_t frame, const VideoDecodeJob& job) const;

  private:
    std::unique_ptr<ClipFile> m_file;
    LoadStatus m_status = LSNotLoaded;
};

// Loads REDR3D.so from `directory`; 0 on success. `flags` must be 0.
InitializeStatus InitializeSdk(const char* directory, unsigned int flags);
void FinalizeSdk();

} // namespace R3DSDK

#endif
