// Reading and describing ARRIRAW frames: the file in memory, the version
// guard, the decoder's settings, the planes and the attributes.
#include "ARI/IOari.h"

#include "AriSettings.h"
#include "HeaderAttributes.h"

#include <ArriRaw/ArriRaw.h>
#include <ZolExc/Throw.h>
#include <ZolFB/ColorSpace.h>
#include <ZolUtil/FileStream.h>

#include <climits>
#include <iostream>

namespace ZolFB {

namespace {

using ArriRaw::ErrorValue;
using Header = ArriRawMeta::ArriFileHeaderV3;

// Fields the reading itself needs, by byte offset in the header.
constexpr size_t headerVersionAt = 12;
// The header keeps an image area as four words, the width in the third and the height in the
// fourth. The active image starts at 36, so its width is at 36 + 8 = 44; the full image starts at
// 52, which gives 60 and 64. HeaderAttributes.cpp writes the same areas as attributes.
constexpr size_t activeWidthAt = 44;
constexpr size_t fullWidthAt = 60;
constexpr size_t fullHeightAt = 64;
constexpr size_t contentVersionAt = 88;
constexpr size_t flipAt = 200;

// Little-endian whatever the host's byte order. The range is not tested here: the caller must know
// that four bytes exist from `at` on.
uint32_t wordAt(const uint8_t* bytes, size_t at)
{
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

// The inverse of wordAt: the low byte goes first, so 0x01020304 is stored as 04 03 02 01.
void putWord(uint8_t* bytes, size_t at, uint32_t value)
{
    for (size_t i = 0; i < 4; ++i) bytes[at + i] = uint8_t(value >> (8 * i));
}

// Needs metadata that readMetadata has already filled.
uint32_t headerWord(const ArriRaw::RawImageMetadata& metadata, size_t at)
{
    return wordAt(metadata.arriFileHeader().bytes, at);
}

// "ERROR: ARI: <what><message>" on standard output, then the exception "ARI: <message>".
void checked(const ErrorValue& result, const char* what)
{
    // Success returns quietly, so callers go straight on with the next SDK call. On an error
    // `what` names the step on the output line but stays out of the exception.
    if (!result.isError) return;
    std::cout << "ERROR: ARI: " << what << result.message << std::endl;
    ZolExc::throwWith<IOException>("ARI: ", result.message);
}

// The orientation of the header's flip value.
FrameBuffer::Orientation orientationOf(uint32_t flip)
{
    // The header's 1 is a horizontal flip, 2 a vertical one and 3 both, as contentGroup names
    // them. Any other value, an all-ones word included, counts as not flipped.
    switch (flip)
    {
    case 1: return FrameBuffer::TOPRIGHT;
    case 2: return FrameBuffer::NATURAL;
    case 3: return FrameBuffer::BOTTOMRIGHT;
    default: return FrameBuffer::TOPLEFT;
    }
}

// A header's image size as the host's int sizes; zero or larger sizes are refused.
void checkSize(uint32_t width, uint32_t height, const std::string& path)
{
    // Tested while the sizes are still unsigned: 0xFFFFFFFF cast to int first would turn into a
    // negative size.
    if (width == 0 || height == 0 || width > uint32_t(INT_MAX) || height > uint32_t(INT_MAX))
        ZolExc::throwWith<IOException>("ARI: image size ", width, " x ", height, " of ", path, " is out of range");
}

// R, G and B planes of width x height, orientation 1.
void shapePlanes(FrameBuffer& fb, uint32_t width, uint32_t height, FrameBuffer::DataType type, const std::string& path)
{
    // Stays outside the try block, so that a size refused here keeps its own message.
    checkSize(width, height, path);
    try
    {
        // The planes start as TOPLEFT; readImage puts the header's orientation on them once the
        // pixels are in place.
        fb.restructurePlanar(int(width), int(height), {"R", "G", "B"}, type, FrameBuffer::TOPLEFT);
    }
    catch (const Exception& e)
    {
        ZolExc::throwWith<IOException>("ARI: image of ", width, " x ", height, " of ", path,
                                       " does not fit in a frame buffer: ", e.what());
    }
}

void setOrientation(FrameBuffer& fb, FrameBuffer::Orientation orientation)
{
    // The planes form a linked list that starts at fb, and the orientation is set on each so that
    // they agree.
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) plane->setOrientation(orientation);
}

// T has to match the data type that shapePlanes gave the planes: ::half for HALF, unsigned short
// for USHORT. The buffer must already have three planes, since nextPlane() is followed twice.
template <typename T>
ErrorValue decodeInto(ArriRaw::ArriRawImageDecoder& decoder, FrameBuffer& fb, const ZolUtil::FileStream& file)
{
    ArriRaw::RgbImageDataTpl<T> image;
    // Lays the SDK's image over the R, G and B planes, so the decoder writes straight into the
    // frame buffer. The first plane's scanline size serves for all three. Height comes before
    // width in this call.
    image.map(fb.pixels<T>(), fb.nextPlane()->pixels<T>(), fb.nextPlane()->nextPlane()->pixels<T>(),
              fb.scanlineSize(), unsigned(fb.height()), unsigned(fb.width()), 0);
    return decoder.read(image, file.data(), file.size());
}

} // namespace

// The returned stream holds the bytes that the decoder reads twice, first for the metadata and
// then for the pixels, so it has to live until the second read is done. `report` changes what is
// printed, not what is patched.
std::unique_ptr<ZolUtil::FileStream> IOari::readFile(const std::string& path, VersionReport report) const
{
    const IOType method = ioMethod();
    // Methods other than StandardIO are numbered one above the stream's types, so method 2 becomes
    // type 1.
    const auto type = ZolUtil::FileStream::Type(method == StandardIO ? 0 : int(method) - 1);
    auto file = std::make_unique<ZolUtil::FileStream>(path, type, ioSize(), ioMaxAsync());
    // Frames of an older header version may say they need a newer SDK: they are
    // decoded as the newest content this SDK knows. Only a whole header is
    // looked at; a shorter file gets the SDK's own error.
    if (file->size() < Header::HeaderSize) return file;
    auto* bytes = static_cast<uint8_t*>(file->data());
    const uint32_t sdkVersion = ArriRaw::getArriRawSDKVersion().contentVersion;
    const uint32_t fileVersion = wordAt(bytes, contentVersionAt);
    // Headers of a version above 3 and content the SDK already knows are left as they are. With an
    // SDK content version of 6, a file of 5 or 6 passes through, and a file of 7 goes on to be
    // patched to 6.
    if (wordAt(bytes, headerVersionAt) > 3 || fileVersion <= sdkVersion) return file;
    if (report == VersionReport::ErrorLine)
        std::cout << "ERROR: ARI: Forcing this file to be decoded using SDK " << sdkVersion
                  << " (ImageContentInformation.Version = " << sdkVersion << ")" << std::endl;
    else if (!m_versionWarned.exchange(true))
        std::cout << "WARNING: ARI: This file has ImageContentInformation.Version = " << fileVersion << "\n"
                  << "WARNING: ARI: Forcing this file to be decoded using SDK " << sdkVersion
                  << " (ImageContentInformation.Version = " << sdkVersion << ")\n"
                  << "WARNING: ARI: Color may not be correct" << std::endl;
    // Done before the bytes reach the decoder, so that the metadata read and the pixel read both
    // work from the lowered version.
    putWord(bytes, contentVersionAt, sdkVersion);
    return file;
}

// Comes before settingsFor and headerWord in both callers, because the settings, sizes and
// orientation are taken from the metadata filled here.
void IOari::readMetadata(ArriRaw::ArriRawImageDecoder& decoder, ArriRaw::RawImageMetadata& metadata,
                         const ZolUtil::FileStream& file) const
{
    decoder.setRenderMode(0);
    decoder.setNumCpus(m_threads);
    checked(decoder.read(metadata, file.data(), file.size()), "reading metadata: ");
}

ArriRaw::ArriRawDecoderSettings IOari::settingsFor(const ArriRaw::RawImageMetadata& metadata,
                                                   float& pixelAspect) const
{
    ArriRaw::ArriRawDecoderSettings settings;
    // The file's values go in first and the calls below override them. In the other order the
    // header would overwrite the user's choices.
    checked(settings.setFromFileHeader(metadata), "settings: ");
    settings.setDeBayeringMode(m_sdkDebayer);
    settings.setColorSpace(m_colorSpace);
    // Below automaticDownscale the mode goes to the SDK as chosen. From there on the active width
    // decides: 2880 gives mode 1, and a width without a native mode gives -1, which keeps what the
    // file header set.
    if (m_downscaleMode < ARI::automaticDownscale)
        settings.setDownscaleMode(m_downscaleMode);
    else if (const int native = ARI::nativeDownscaleMode(headerWord(metadata, activeWidthAt)); native >= 0)
        settings.setDownscaleMode(native);
    // With no factor chosen the image is decoded unstretched: a file factor of 2.0 becomes a pixel
    // aspect of 2.0 while the decoder runs at 1.0. With a chosen factor the decoder does the
    // stretching and the pixels count as square. Doing both would apply the factor twice.
    if (m_anamorphFactor == 0.0)
    {
        pixelAspect = float(settings.getAnamorphFactor());
        settings.setAnamorphFactor(1.0);
    }
    else
    {
        settings.setAnamorphFactor(m_anamorphFactor);
        pixelAspect = 1.0f;
    }
    // A zero in these members leaves the decoder's setting alone. A proxy factor of 1 just turns
    // proxy mode on; 2 or more passes the factor as well.
    if (m_sharpness > 0) settings.setSharpness(m_sharpness);
    if (m_proxyFactor > 0) settings.setProxyMode(true);
    if (m_proxyFactor > 1) settings.setProxyFactor(m_proxyFactor);
    if (m_iso != 0) settings.setISO(m_iso);
    return settings;
}

void IOari::setDecoderAttributes(FrameBuffer& fb, const ArriRaw::ArriRawImageDecoder& decoder,
                                 float pixelAspect) const
{
    using namespace ArriRaw::ArriRawUtils;
    // Read back from the decoder, so the attributes tell what it holds rather than what was asked
    // for. In the fast path of readImage they describe a decoder on which setup was not called.
    ArriRaw::ArriRawDecoderSettings settings;
    decoder.getCurrentSettings(settings);
    ARI::setColorDescription(fb, settings.getColorSpace(), m_colorimetric);
    // The curve is defined for positive exposure indices only.
    if (settings.getISO() > 0)
    {
        LogCCurveParams curve;
        getLogCCurveParams(curve, nullptr, float(settings.getISO()));
        fb.newAttribute(ColorSpace::LogCCutPoint(), curve.cutPoint);
        fb.newAttribute(ColorSpace::LogCLinearCutPoint(), curve.linearCutPoint);
        fb.newAttribute(ColorSpace::LogCLinearOffset(), curve.linearOffset);
        fb.newAttribute(ColorSpace::LogCLinearSlope(), curve.linearSlope);
        fb.newAttribute(ColorSpace::LogCBlackOffset(), curve.blackOffset);
        fb.newAttribute(ColorSpace::LogCGraySignal(), curve.graySignal);
        fb.newAttribute(ColorSpace::LogCEncodingGain(), curve.encodingGain);
        fb.newAttribute(ColorSpace::LogCEncodingOffset(), curve.encodingOffset);
        fb.newAttribute(ColorSpace::LogCBlackSignal(), curve.blackSignal);
    }
    fb.newAttribute("ARRI-Decoder/Sharpness", settings.getSharpness());
    fb.newAttribute("ARRI-Decoder/DownscaleMode", getDownscaleModeAsText(settings.getDownscaleMode()));
    fb.newAttribute("ARRI-Decoder/ISO", settings.getISO());
    fb.newAttribute("ARRI-Decoder/NumCPUs", decoder.getNumCpus());
    fb.newAttribute("ARRI-Decoder/DebayerMode", getDeBayeringModeAsText(settings.getDeBayeringMode()));
    fb.newAttribute("ARRI-Decoder/ColorSpace", getColorSpaceAsText(settings.getColorSpace()));
    fb.setPixelAspectRatio(pixelAspect);
}

void IOari::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    const auto file = readFile(path, VersionReport::WarnOnce);
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    readMetadata(decoder, metadata, *file);

    // The metadata read above must succeed even for this mode, since the size comes from the
    // header.
    if (m_debayer == ARI::fastDebayer)
    {
        // Planes of the full image, left black: nothing is decoded.
        shapePlanes(fb, headerWord(metadata, fullWidthAt), headerWord(metadata, fullHeightAt), FrameBuffer::USHORT,
                    path);
        for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
            std::fill_n(plane->pixels(), plane->planeSize(), 0);
    }
    else
    {
        float pixelAspect = 1.0f;
        const ArriRaw::ArriRawDecoderSettings settings = settingsFor(metadata, pixelAspect);
        fb.setPixelAspectRatio(pixelAspect);
        checked(decoder.setup(settings), "setup: ");
        unsigned width = 0, height = 0;
        // Asked after setup, because the result depends on the settings. The full image size goes
        // in and the size of the decoded image comes out, which the planes must have before
        // decodeInto maps them.
        decoder.getFinalDimensions(headerWord(metadata, fullWidthAt), headerWord(metadata, fullHeightAt), width,
                                   height);
        const bool half = m_colorSpace == ARI::acesColorSpace;
        shapePlanes(fb, width, height, half ? FrameBuffer::HALF : FrameBuffer::USHORT, path);
        // The leading :: picks the global half type, which the local bool of the same name hides.
        // The choice must agree with the data type given to shapePlanes.
        checked(half ? decodeInto<::half>(decoder, fb, *file) : decodeInto<unsigned short>(decoder, fb, *file), "");
    }
    ARI::setHeaderAttributes(fb, metadata.arriFileHeader());
    setDecoderAttributes(fb, decoder, fb.pixelAspectRatio());
    setOrientation(fb, orientationOf(headerWord(metadata, flipAt)));
}

// Takes the same steps as the decoding path of readImage up to the final size, then stops: no
// planes are made and no pixels decoded.
void IOari::getImageInfo(const std::string& path, FBInfo& info) const
{
    const auto file = readFile(path, VersionReport::ErrorLine);
    ArriRaw::ArriRawImageDecoder decoder;
    ArriRaw::RawImageMetadata metadata;
    readMetadata(decoder, metadata, *file);
    // info.pixelAspect is filled through the reference parameter and used again below for the
    // proxy's attributes.
    const ArriRaw::ArriRawDecoderSettings settings = settingsFor(metadata, info.pixelAspect);
    checked(decoder.setup(settings), "setup: ");
    unsigned width = 0, height = 0;
    decoder.getFinalDimensions(headerWord(metadata, fullWidthAt), headerWord(metadata, fullHeightAt), width, height);
    checkSize(width, height, path);
    info.width = int(width);
    info.height = int(height);
    info.numChannels = 3;
    info.dataType = m_colorSpace == ARI::acesColorSpace ? FrameBuffer::HALF : FrameBuffer::USHORT;
    info.orientation = orientationOf(headerWord(metadata, flipAt));
    // There is no image to describe here, so the attributes travel on info.proxy.
    ARI::setHeaderAttributes(info.proxy, metadata.arriFileHeader());
    setDecoderAttributes(info.proxy, decoder, info.pixelAspect);
}

} // namespace ZolFB
