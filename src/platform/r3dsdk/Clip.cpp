/*
 * Decodes frames of a loaded clip into the caller's buffer and answers questions about its size
 * and metadata. LoadFrom parses a file into a ClipFile that the Clip owns; while none is held, the
 * queries give zero, empty text or a failure value. Both decode calls reduce their request to a
 * TrackMix and share decode(), which checks the job, asks the decoder library for the level of
 * each sample and has writePixel encode it. InitializeSdk must have succeeded before loading and
 * before decoding.
 */
#include "ClipFile.h"
#include "Decoder.h"

#include <R3DSDK/R3DSDK.h>

#include <Imath/half.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace R3DSDK {

namespace {

// How a pixel type lays out one pixel: bytes per pixel in a row, and planes
// (3 for the planar type, whose planes follow one another, each of height rows).
struct Layout
{
    size_t bytesPerPixel;
    size_t planes;
};

// Returns false for an unknown type and leaves layout untouched. A 12-bit sample takes a whole
// 16-bit word, hence six bytes per pixel.
bool layoutOf(VideoPixelType type, Layout& layout)
{
    switch (type)
    {
    case PixelType_16Bit_RGB_Planar: layout = {2, 3}; return true;
    case PixelType_16Bit_RGB_Interleaved:
    case PixelType_HalfFloat_RGB_Interleaved:
    case PixelType_HalfFloat_RGB_ACES_Int:
    case PixelType_12Bit_BGR_Interleaved: layout = {6, 1}; return true;
    case PixelType_8Bit_BGRA_Interleaved:
    case PixelType_10Bit_DPX_MethodB: layout = {4, 1}; return true;
    case PixelType_8Bit_BGR_Interleaved: layout = {3, 1}; return true;
    }
    return false;
}

// Goes through memcpy because the caller's rows need not start at an even address.
void put16(unsigned char* at, unsigned value)
{
    const uint16_t v = uint16_t(value);
    std::memcpy(at, &v, 2);
}

uint16_t halfBits(unsigned level) { return half(float(double(level) / 255.0)).bits(); }

// Writes one pixel of levels r, g, b in the encoding of `type`.
void writePixel(VideoPixelType type, unsigned char* at, size_t planeBytes, const unsigned (&rgb)[3])
{
    switch (type)
    {
    case PixelType_16Bit_RGB_Planar:
        // Multiplying by 257 repeats the byte in both halves, so 255 becomes 65535. planeBytes
        // steps to the same pixel in the next plane.
        for (int c = 0; c < 3; ++c) put16(at + c * planeBytes, rgb[c] * 257);
        break;
    case PixelType_16Bit_RGB_Interleaved:
        for (int c = 0; c < 3; ++c) put16(at + 2 * c, rgb[c] * 257);
        break;
    case PixelType_HalfFloat_RGB_Interleaved:
    case PixelType_HalfFloat_RGB_ACES_Int:
        for (int c = 0; c < 3; ++c) put16(at + 2 * c, halfBits(rgb[c]));
        break;
    case PixelType_12Bit_BGR_Interleaved:
        // Repeating the top four bits at the bottom reaches full scale: 255 gives 4080 | 15 =
        // 4095, and 128 gives 2048 | 8 = 2056. The index 2 - c puts blue first.
        for (int c = 0; c < 3; ++c) put16(at + 2 * c, (rgb[2 - c] << 4) | (rgb[2 - c] >> 4));
        break;
    case PixelType_8Bit_BGRA_Interleaved:
        for (int c = 0; c < 3; ++c) at[c] = (unsigned char)rgb[2 - c];
        at[3] = 255;
        break;
    case PixelType_8Bit_BGR_Interleaved:
        for (int c = 0; c < 3; ++c) at[c] = (unsigned char)rgb[2 - c];
        break;
    case PixelType_10Bit_DPX_MethodB:
    {
        uint32_t word = 0;
        // Each level widens to 10 bits, 255 to 1023 and 128 to 514. Shifts of 22, 12 and 2 put red
        // at the top and leave the lowest two bits zero.
        for (int c = 0; c < 3; ++c) word |= uint32_t((rgb[c] << 2) | (rgb[c] >> 6)) << (22 - 10 * c);
        std::memcpy(at, &word, 4);
        break;
    }
    }
}

// Which tracks a decode takes, and how they mix: level = l0 + (l1 - l0) * weight.
struct TrackMix
{
    uint32_t first = 0;
    uint32_t second = 0;
    double weight = 0.0;
};

// The gamma curve, colour space and blend algorithm are only logged here; the pixels do not depend
// on them.
std::string describe(const VideoDecodeJob& job)
{
    std::ostringstream out;
    out << "mode=" << job.Mode << " pixelType=" << job.PixelType << " bytes=" << job.OutputBufferSize
        << " rowBytes=" << job.BytesPerRow;
    if (job.ImageProcessing)
        out << " gamma=" << job.ImageProcessing->GammaCurve << " colorSpace=" << job.ImageProcessing->ColorSpace;
    if (job.HdrProcessing)
        out << " hdr=" << job.HdrProcessing->BlendAlgorithm << "," << job.HdrProcessing->Bias;
    else
        out << " hdr=none";
    return out.str();
}

// The first check that fails decides the status, so their order matters to callers: a missing
// library is reported before a missing clip, and a damaged frame before a buffer that is too
// small.
DecodeStatus decode(const ClipFile* clip, const TrackMix& mix, size_t frame, const VideoDecodeJob& job)
{
    const LevelFunction level = decoderLevel();
    if (!level) return DSSdkNotInitialized;
    if (!clip) return DSNoClipOpen;
    if (frame >= clip->frameCount) return DSRequestOutOfRange;
    if (clip->hdrMode != 2 && (mix.first != 0 || mix.second != 0)) return DSInvalidTrack;
    Layout layout{};
    if (!layoutOf(job.PixelType, layout)) return DSOutputBufferInvalid;
    const size_t divisor = DecodeModeDivisor(job.Mode);
    const size_t width = clip->width / divisor;
    const size_t height = clip->height / divisor;
    if (frame >= clip->firstDamagedFrame) return DSDecodeFailed;
    // A clip smaller than the divisor, such as 8 pixels wide at a sixteenth, has nothing to write
    // and succeeds before the buffer is looked at.
    if (width == 0 || height == 0) return DSDecodeOK;
    // Dividing the size avoids the overflow that multiplying planes, row bytes and height could
    // cause. A planar 1920x1080 decode needs rows of at least 3840 bytes, and with those 3 * 3840
    // * 1080 = 12441600 bytes in all.
    if (!job.OutputBuffer || job.BytesPerRow == 0 || job.BytesPerRow < width * layout.bytesPerPixel ||
        job.OutputBufferSize / layout.planes / job.BytesPerRow < height)
        return DSOutputBufferInvalid;

    auto* out = static_cast<unsigned char*>(job.OutputBuffer);
    const size_t planeBytes = job.BytesPerRow * height;
    for (size_t y = 0; y < height; ++y)
    {
        unsigned char* row = out + y * job.BytesPerRow;
        for (size_t x = 0; x < width; ++x)
        {
            unsigned rgb[3];
            for (uint32_t c = 0; c < 3; ++c)
            {
                // Positions are scaled back to full resolution: at a quarter, output x = 10 reads
                // x = 40.
                const unsigned a = level(x * divisor, y * divisor, frame, mix.first, c);
                const unsigned b = level(x * divisor, y * divisor, frame, mix.second, c);
                // Doubles keep b - a signed, and adding 0.5 before floor rounds to nearest: levels
                // 10 and 21 at weight 0.5 give 15.5, stored as 16.
                rgb[c] = unsigned(std::floor(a + (double(b) - double(a)) * mix.weight + 0.5));
            }
            writePixel(job.PixelType, row + x * layout.bytesPerPixel, planeBytes, rgb);
        }
    }
    return DSDecodeOK;
}

} // namespace

size_t DecodeModeDivisor(VideoDecodeMode mode)
{
    switch (mode)
    {
    case DECODE_HALF_RES_PREMIUM:
    case DECODE_HALF_RES_GOOD: return 2;
    case DECODE_QUARTER_RES_GOOD: return 4;
    case DECODE_EIGHT_RES_GOOD: return 8;
    case DECODE_SIXTEENTH_RES_GOOD: return 16;
    default: return 1;
    }
}

std::string Metadata::MetadataItemKey(size_t index) const
{
    return index < m_items.size() ? m_items[index].first : std::string();
}

std::string Metadata::MetadataItemAsString(size_t index) const
{
    return index < m_items.size() ? m_items[index].second : std::string();
}

int Metadata::MetadataItemAsInt(const std::string& key) const
{
    // The first item wins when a key occurs twice. Text that does not start with a number also
    // gives 0, so 0 does not prove the key is missing.
    for (const auto& item : m_items)
        if (item.first == key) return std::atoi(item.second.c_str());
    return 0;
}

// Defined here, where ClipFile is complete, because unique_ptr needs the full type to delete it.
Clip::Clip() = default;
Clip::~Clip() = default;

LoadStatus Clip::LoadFrom(const char* path)
{
    // The old clip goes first, so a failed load leaves the object empty, with m_status giving the
    // reason.
    m_file.reset();
    auto file = std::make_unique<ClipFile>();
    if (!decoderLevel())
        m_status = LSSdkNotInitialized;
    else
        m_status = ClipFile::read(path ? path : "", *file);
    if (m_status == LSClipLoaded) m_file = std::move(file);
    logCall("LoadFrom path=" + std::string(path ? path : "(null)") + " status=" + std::to_string(m_status));
    return m_status;
}

size_t Clip::Width() const { return m_file ? m_file->width : 0; }
size_t Clip::Height() const { return m_file ? m_file->height : 0; }
size_t Clip::VideoFrameCount() const { return m_file ? m_file->frameCount : 0; }
float Clip::VideoAudioFramerate() const { return m_file ? m_file->frameRate : 0.0f; }

int Clip::MetadataItemAsInt(const std::string& key) const
{
    if (!m_file) return 0;
    return key == "hdr_mode" ? m_file->hdrMode : m_file->clip.MetadataItemAsInt(key);
}

size_t Clip::MetadataCount() const { return m_file ? m_file->clip.MetadataCount() : 0; }
std::string Clip::MetadataItemKey(size_t index) const { return m_file ? m_file->clip.MetadataItemKey(index) : ""; }
std::string Clip::MetadataItemAsString(size_t index) const
{
    return m_file ? m_file->clip.MetadataItemAsString(index) : "";
}

bool Clip::GetDefaultImageProcessingSettings(ImageProcessingSettings& settings) const
{
    settings = ImageProcessingSettings();
    return bool(m_file);
}

int Clip::GetFrameMetadata(Metadata& metadata, size_t frame) const
{
    // frames may be shorter than the clip's frame count, so a frame that decodes can still fail
    // here, leaving metadata untouched.
    if (!m_file || frame >= m_file->frames.size()) return 1;
    metadata = m_file->frames[frame];
    return 0;
}

DecodeStatus Clip::DecodeVideoFrame(size_t frame, const VideoDecodeJob& job) const
{
    TrackMix mix;
    // Bias -1 gives track 0, 0 an even mix and 1 track 1; values beyond that are clamped.
    if (m_file && m_file->hdrMode == 2 && job.HdrProcessing)
        mix = {0, 1, std::clamp((double(job.HdrProcessing->Bias) + 1.0) / 2.0, 0.0, 1.0)};
    const DecodeStatus status = decode(m_file.get(), mix, frame, job);
    logCall("DecodeVideoFrame frame=" + std::to_string(frame) + " " + describe(job) + " status=" +
            std::to_string(status));
    return status;
}

DecodeStatus Clip::VideoTrackDecodeFrame(size_t track, size_t frame, const VideoDecodeJob& job) const
{
    // The range test comes before the cast, which could otherwise cut a large track number down to
    // 0 or 1. Naming one track twice with weight 0 gives it unmixed.
    const DecodeStatus status =
        track > 1 ? DSInvalidTrack : decode(m_file.get(), {uint32_t(track), uint32_t(track), 0.0}, frame, job);
    logCall("VideoTrackDecodeFrame track=" + std::to_string(track) + " frame=" + std::to_string(frame) + " " +
            describe(job) + " status=" + std::to_string(status));
    return status;
}

} // namespace R3DSDK
