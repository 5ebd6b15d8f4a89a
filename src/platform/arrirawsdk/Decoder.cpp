/*
 * Turns a frame header into settings and fills the caller's planes with a computed pattern; the
 * image bytes themselves are not looked at. The order is read the metadata, take the settings from
 * it, call setup, then read the image. Two flags in the decoder enforce this: setup needs a
 * successful metadata read, and decoding needs a successful setup. Failures come back as an
 * ErrorValue, and the main steps are written to the call log.
 */
#include "HeaderFields.h"

#include <ArriRaw/ArriRaw.h>
#include <CallLog/CallLog.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <type_traits>

namespace ArriRaw {

namespace {

// Must equal the number of entries in the downscale list of Utils.cpp, whose last mode is 108.
constexpr int downscaleModeCount = 109;
// Modes 0 to 11 are the NATIVE_ entries at the head of that list; the scaled ones start at 12.
constexpr int nativeModeCount = 12;

ErrorValue failure(const std::string& message) { return {true, message}; }

// Width of the downscaled classes, by the start of the mode's text.
unsigned classWidth(DownscaleMode mode)
{
    const std::string text = ArriRawUtils::getDownscaleModeAsText(mode);
    const std::pair<const char*, unsigned> classes[] = {
        {"SD_", 720}, {"HD_", 1920}, {"TWO_K_", 2048}, {"QUAD_HD_", 3840}, {"FOUR_K_", 4096}};
    // The match is anchored at the start, so "QUAD_HD_FROM_2880PX" is not taken for an HD_ mode.
    // Native and unknown modes match nothing and give 0.
    for (const auto& c : classes)
        if (text.rfind(c.first, 0) == 0) return c.second;
    return 0;
}

} // namespace

void logCall(const std::string& line) { CallLog::append("ARRIRAWSDK_CALL_LOG", line); }

ErrorValue ArriRawDecoderSettings::setFromFileHeader(const RawImageMetadata& metadata)
{
    const uint8_t* h = metadata.arriFileHeader().bytes;
    activeWidth = u32At(h, ActiveImageAt + 8);
    activeHeight = u32At(h, ActiveImageAt + 12);
    const uint32_t fullWidth = u32At(h, FullImageAt + 8);
    const uint32_t fullHeight = u32At(h, FullImageAt + 12);
    // A full image of zero size is refused here too, since an active side of at least 1 exceeds
    // it. The active size has already been stored when this fails.
    if (activeWidth == 0 || activeHeight == 0 || activeWidth > fullWidth || activeHeight > fullHeight)
    {
        std::ostringstream text;
        text << "active image " << activeWidth << " x " << activeHeight << " does not lie in the full image "
             << fullWidth << " x " << fullHeight;
        return failure(text.str());
    }
    frame = u32At(h, FrameAt);
    damaged = u32At(h, DamagedAt) != 0;
    // Maps the file's numbering to ColorSpace: 0 to Video ITU 709, 1 to Video P3, 2 to LogC Wide
    // Gamut, 3 to LogC Film. Other values fall back to 5, LogC Wide Gamut.
    const ColorSpace targets[] = {0, 2, 5, 4};
    const uint32_t target = u32At(h, TargetColorSpaceAt);
    m_colorSpace = target < 4 ? targets[target] : 5;
    const uint32_t exposureIndex = u32At(h, ExposureIndexAt);
    // The range is tested while the value is unsigned, so the conversion to int cannot overflow.
    // Zero or more than 100000 gives 800.
    m_iso = exposureIndex > 0 && exposureIndex <= 100000 ? int(exposureIndex) : 800;
    const uint32_t sharpness = u32At(h, SharpnessAt);
    m_sharpness = sharpness <= 300 ? int(sharpness) : 100;
    const float squeeze = f32At(h, LensSqueezeAt);
    // The bytes may hold any bit pattern, so NaN, infinity, zero and negative values become 1.0,
    // as does a squeeze above 8.
    m_anamorphFactor = std::isfinite(squeeze) && squeeze > 0.0f && squeeze <= 8.0f ? double(squeeze) : 1.0;
    // Taken unchecked; setup refuses a mode outside 0 to 108.
    m_downscale = DownscaleMode(u32At(h, DownscaleModeAt));
    // Replaces a mode set earlier, so callers apply their own choices after this call.
    m_deBayering = 5;
    logCall("setFromFileHeader");
    return {};
}

void ArriRawImageDecoder::setNumCpus(int cpus)
{
    m_cpus = cpus;
    logCall("setNumCpus " + std::to_string(cpus));
}

ErrorValue ArriRawImageDecoder::read(RawImageMetadata& metadata, const void* data, size_t size)
{
    logCall("read metadata size=" + std::to_string(size));
    // Cleared first, so that after a failed read setup cannot go on with the metadata of an
    // earlier file.
    m_haveMetadata = false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    const size_t headerSize = ArriRawMeta::ArriFileHeaderV3::HeaderSize;
    if (!data || size < headerSize)
        return failure("file of " + std::to_string(size) + " bytes is shorter than the " +
                       std::to_string(headerSize) + "-byte header");
    if (std::memcmp(bytes + MagicAt, magic, sizeof magic) != 0) return failure("not an ARRIRAW frame (wrong magic)");
    if (u32At(bytes, HeaderSizeAt) != headerSize)
        return failure("header size " + std::to_string(u32At(bytes, HeaderSizeAt)) + " is not " +
                       std::to_string(headerSize));
    const uint32_t content = u32At(bytes, ContentVersionAt);
    if (content > getArriRawSDKVersion().contentVersion)
        return failure("image content version " + std::to_string(content) + " is newer than this SDK decodes");
    // Copied only after the checks, so a refused file leaves the caller's metadata as it was.
    std::memcpy(metadata.arriFileHeader().bytes, bytes, headerSize);
    m_haveMetadata = true;
    return {};
}

ErrorValue ArriRawImageDecoder::setup(const ArriRawDecoderSettings& settings)
{
    std::ostringstream line;
    line << "setup debayer=" << settings.getDeBayeringMode() << " colorSpace=" << settings.getColorSpace()
         << " downscale=" << settings.getDownscaleMode() << " anamorph=" << settings.getAnamorphFactor()
         << " sharpness=" << settings.getSharpness() << " proxy=" << settings.getProxyMode()
         << " proxyFactor=" << settings.getProxyFactor() << " iso=" << settings.getISO();
    logCall(line.str());
    // A refused setup leaves the decoder unable to decode, even if an earlier one succeeded;
    // m_settings still holds the earlier values.
    m_ready = false;
    if (!m_haveMetadata) return failure("no metadata read");
    if (settings.getDeBayeringMode() < 0 || settings.getDeBayeringMode() > 5) return failure("unknown de-Bayering mode");
    if (settings.getColorSpace() < 0 || settings.getColorSpace() > 12) return failure("unknown colour space");
    if (settings.getDownscaleMode() < 0 || settings.getDownscaleMode() >= downscaleModeCount)
        return failure("unknown downscale mode " + std::to_string(settings.getDownscaleMode()));
    if (settings.getISO() <= 0) return failure("ISO must be positive");
    if (settings.getProxyFactor() < 1 || settings.getProxyFactor() > 3) return failure("proxy factor out of range");
    m_settings = settings;
    m_ready = true;
    return {};
}

void ArriRawImageDecoder::getFinalDimensions(unsigned width, unsigned height, unsigned& outWidth,
                                             unsigned& outHeight) const
{
    const DownscaleMode mode = m_settings.getDownscaleMode();
    outWidth = m_settings.activeWidth;
    outHeight = m_settings.activeHeight;
    // Scaled modes take their width from the class and keep the ratio of the arguments: 2880 x
    // 1620 in mode 13 (HD) gives 1920 x 1080. The 64-bit product cannot overflow. Native modes
    // keep the active size.
    if (mode >= nativeModeCount && width > 0)
    {
        outWidth = classWidth(mode);
        outHeight = unsigned(uint64_t(outWidth) * height / width);
    }
    if (m_settings.getProxyMode())
    {
        // Each step of the factor halves both sides, rounding down but not below 1: 1920 x 1080
        // with factor 2 gives 480 x 270.
        outWidth = std::max(1u, outWidth >> m_settings.getProxyFactor());
        outHeight = std::max(1u, outHeight >> m_settings.getProxyFactor());
    }
}

template <typename T> ErrorValue ArriRawImageDecoder::decode(RgbImageDataTpl<T>& image, size_t size, const char* type)
{
    logCall(std::string("decode ") + type + " " + std::to_string(image.width()) + " x " +
            std::to_string(image.height()) + " cpus=" + std::to_string(m_cpus));
    if (!m_ready) return failure("decoder not set up");
    unsigned width = 0, height = 0;
    getFinalDimensions(m_settings.activeWidth, m_settings.activeHeight, width, height);
    if (image.width() != width || image.height() != height)
        return failure("planes of " + std::to_string(image.width()) + " x " + std::to_string(image.height()) +
                       " do not hold the " + std::to_string(width) + " x " + std::to_string(height) + " image");
    if (!image.plane(0) || !image.plane(1) || !image.plane(2) || image.rowStride() < width * sizeof(T))
        return failure("planes not mapped");
    // The damage flag is reported only here, so reading the header and setup still succeed for
    // such a frame.
    if (m_settings.damaged || size < ArriRawMeta::ArriFileHeaderV3::HeaderSize) return failure("image data damaged");
    for (int c = 0; c < 3; ++c)
        for (unsigned y = 0; y < height; ++y)
        {
            // The row stride counts bytes, not samples, hence the step through unsigned char.
            T* row = reinterpret_cast<T*>(reinterpret_cast<unsigned char*>(image.plane(c)) + y * image.rowStride());
            for (unsigned x = 0; x < width; ++x)
            {
                // The pattern depends on column, row, frame and plane, so a swapped plane or
                // shifted row shows. For x=1, y=2, frame 0, plane 1 the level is 3 + 10 + 13 = 26,
                // stored as 26/255 in half or 26 * 257 = 6682 in 16 bits; 255 reaches 1.0 or
                // 65535.
                const unsigned level = unsigned((3ull * x + 5ull * y + 7ull * m_settings.frame + 13ull * c) % 256);
                if constexpr (std::is_same_v<T, half>)
                    row[x] = half(float(double(level) / 255.0));
                else
                    row[x] = T(level * 257);
            }
        }
    return {};
}

ErrorValue ArriRawImageDecoder::read(RgbImageDataTpl<unsigned short>& image, const void*, size_t size)
{
    return decode(image, size, "ushort");
}

ErrorValue ArriRawImageDecoder::read(RgbImageDataTpl<half>& image, const void*, size_t size)
{
    return decode(image, size, "half");
}

} // namespace ArriRaw
