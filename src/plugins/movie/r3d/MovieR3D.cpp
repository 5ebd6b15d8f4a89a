/*
 * Decodes one RED clip, a frame at a time, into host frame buffers. Opening loads the clip, turns
 * away one that is empty or too big for int fields, and fills the movie description. An image
 * request then clamps the frame, shapes the buffer for the pixel type, runs an SDK decode job and
 * attaches colour and metadata attributes. The settings live in members that the string attributes
 * read and write as text. The description is sized at opening but a decode uses the settings of
 * the moment, so the decode mode has to be set before opening for the two to agree.
 */
#include "R3D/MovieR3D.h"

#include "DecodeSettings.h"
#include "R3D/MovieR3DIO.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

namespace ZolMovie {

using namespace R3D;

namespace {

// The settings a reader copies from the plug-in object, in this order.
const char* const copiedSettings[] = {VideoPixelType, VideoDecodeMode, ImageGammaCurve,
                                      ImageColorSpace, HdrBlendAlgorithm, HdrBias};

} // namespace

MovieR3D::MovieR3D(const MovieR3DIO& io) : m_io(io)
{
    // The values travel as text, through the same parsing as a later call by the host. Nothing is
    // decoded or opened here, so the settings can still be changed before open().
    for (const char* name : copiedSettings) setStringAttribute(name, io.getStringAttribute(name));
}

void MovieR3D::open(const std::string& path, const MovieInfo& info, const ReadRequest&)
{
    m_filename = path;
    m_info = info;
    if (m_clip.LoadFrom(path.c_str()) != R3DSDK::LSClipLoaded || m_clip.Status() != R3DSDK::LSClipLoaded)
        ZolExc::throwWith<ZolFB::IOException>("RED: error loading ", path);
    // Frames are numbered from 1 to the frame count: a clip without frames has
    // no frame to show, and sizes must fit the host's int fields.
    if (m_clip.VideoFrameCount() == 0)
        ZolExc::throwWith<ZolFB::IOException>("RED: error loading ", path, ": the clip has no frames");
    if (m_clip.VideoFrameCount() > size_t(INT_MAX) || m_clip.Width() > size_t(INT_MAX) ||
        m_clip.Height() > size_t(INT_MAX))
        ZolExc::throwWith<ZolFB::IOException>("RED: error loading ", path, ": clip of ", m_clip.Width(), " x ",
                                              m_clip.Height(), " pixels and ", m_clip.VideoFrameCount(),
                                              " frames is out of range");
    // Starts from the clip's own processing settings. decode() overrides only the gamma curve and
    // the colour space, so the rest stay as loaded here.
    m_clip.GetDefaultImageProcessingSettings(m_settings);
    // Has to be known before setColorAttributes() runs below, which lists the two HDR settings
    // only for such a clip. decode() also chooses its path by it.
    m_hdrx = m_clip.MetadataItemAsInt("hdr_mode") == 2;

    // The division rounds down, and decode() repeats it, so description and buffer agree: a width
    // of 4098 with a divisor of 4 gives 1024.
    const int divisor = divisorOf(m_decodeMode);
    m_info.width = m_info.uncropWidth = int(m_clip.Width() / size_t(divisor));
    m_info.height = m_info.uncropHeight = int(m_clip.Height() / size_t(divisor));
    m_info.uncropX = m_info.uncropY = 0;
    m_info.fps = m_clip.VideoAudioFramerate();
    m_info.pixelAspect = 1.0f;
    m_info.numChannels = 3;
    m_info.dataType = ZolFB::FrameBuffer::HALF;
    m_info.orientation = ZolFB::FrameBuffer::TOPLEFT;
    m_info.video = true;
    m_info.audio = false;
    m_info.audioSampleRate = 0.0;
    m_info.start = 1;
    m_info.end = int(m_clip.VideoFrameCount());
    m_info.inc = 1;
    m_info.slowRandomAccess = true;
    setColorAttributes(m_info.proxy);
    // SDK frame 0 is the host's frame 1. The check for an empty clip above guarantees that it
    // exists.
    setMetadata(m_info.proxy, 0);
}

// A request outside the range gets the nearest end: with 100 frames, 0 becomes 1 and 250 becomes
// 100.
int MovieR3D::clampedFrame(int frame) const { return std::min(std::max(frame, m_info.start), m_info.end); }

// Must stay the same text as imagesAtFrame() streams into the buffer, so that an id asked for on
// its own matches the delivered frame: frame 7 of a.r3d gives "7:a.r3d".
std::string MovieR3D::identifier(int frame) const { return std::to_string(frame) + ":" + m_filename; }

void MovieR3D::imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers)
{
    const int frame = clampedFrame(request.frame);
    // Only the first buffer is filled; further entries of the caller's vector are left alone.
    if (buffers.empty()) buffers.push_back(new ZolFB::FrameBuffer());
    ZolFB::FrameBuffer& fb = *buffers.front();
    decode(frame, fb);
    setColorAttributes(fb);
    setMetadata(fb, size_t(frame - 1));
    fb.setIdentifier("");
    fb.idstream() << frame << ":" << m_filename;
}

// Expects a frame already clamped to the clip: frame - 1 becomes an unsigned index, so 0 would
// wrap round to a huge number. Failures to shape the buffer or to decode both leave as an
// IOException that names the frame.
void MovieR3D::decode(int frame, ZolFB::FrameBuffer& fb)
{
    const int divisor = divisorOf(m_decodeMode);
    const int width = int(m_clip.Width() / size_t(divisor));
    const int height = int(m_clip.Height() / size_t(divisor));
    const PixelShape& shape = shapeOf(m_pixelType);
    try
    {
        if (shape.planar)
            fb.restructurePlanar(width, height, {1, 1, 1}, {1, 1, 1}, shape.channels, shape.dataType,
                                 ZolFB::FrameBuffer::TOPLEFT, 1);
        else
            fb.restructure(width, height, 0, int(shape.channels.size()), shape.dataType, nullptr, &shape.channels,
                           ZolFB::FrameBuffer::TOPLEFT, true, 0, 0, nullptr, true);
    }
    catch (const ZolFB::Exception& e)
    {
        ZolExc::throwWith<ZolFB::IOException>("RED: frame ", frame, " of ", m_filename, " (", width, " x ", height,
                                              ") does not fit in a frame buffer: ", e.what());
    }

    // Set again for each decode, because the attributes may have changed since open().
    m_settings.GammaCurve = m_gammaCurve;
    m_settings.ColorSpace = m_colorSpace;
    R3DSDK::VideoDecodeJob job;
    job.Mode = m_decodeMode;
    job.PixelType = m_pixelType;
    job.ImageProcessing = &m_settings;
    // The stride is the buffer's own scanline size, and the byte counts below derive from it, so
    // the SDK's rows fall where the host expects them.
    job.BytesPerRow = fb.scanlineSize();
    // The SDK writes the planar type as three planes one after the other; the
    // host's planes are separate blocks, so it decodes into one block first.
    const size_t planeBytes = fb.scanlineSize() * size_t(height);
    // Stays empty for an interleaved type, which is decoded straight into the buffer. For three
    // planes of 1080 scanlines of 2048 bytes, planeBytes is 2211840 and the block 6635520.
    std::vector<unsigned char> planes(shape.planar ? planeBytes * shape.channels.size() : 0);
    job.OutputBuffer = shape.planar ? planes.data() : fb.pixels();
    job.OutputBufferSize = shape.planar ? planes.size() : planeBytes;

    const size_t sdkFrame = size_t(frame - 1);
    // Declared outside the branches because the job keeps only a pointer to it, which must stay
    // valid during the decode call.
    R3DSDK::HdrProcessingSettings hdr;
    int status = 0;
    // With a simple blend, a bias of exactly 1 or -1 needs no blending: one track is decoded
    // alone, track 0 for 1 and track 1 for -1. Other combinations on an HDRx clip hand algorithm
    // and bias to the SDK.
    if (!m_hdrx)
        status = m_clip.DecodeVideoFrame(sdkFrame, job);
    else if (m_blendAlgorithm == R3DSDK::HDRx_SIMPLE_BLEND && (m_bias == 1.0f || m_bias == -1.0f))
        status = m_clip.VideoTrackDecodeFrame(m_bias == -1.0f ? 1 : 0, sdkFrame, job);
    else
    {
        hdr.BlendAlgorithm = m_blendAlgorithm;
        hdr.Bias = m_bias;
        job.HdrProcessing = &hdr;
        status = m_clip.DecodeVideoFrame(sdkFrame, job);
    }
    if (status != 0)
        ZolExc::throwWith<ZolFB::IOException>("RED: decode failed at frame ", frame, ", error code: ", status);

    if (!shape.planar) return;
    // Plane k starts k * planeBytes into the block. The walk ends with the shorter of the plane
    // list and the channel list, and an empty plane is skipped because memcpy must not get null
    // pointers, even for zero bytes.
    ZolFB::FrameBuffer* plane = &fb;
    for (size_t k = 0; plane && k < shape.channels.size(); ++k, plane = plane->nextPlane())
        if (planeBytes) std::memcpy(plane->pixels(), planes.data() + k * planeBytes, planeBytes);
}

void MovieR3D::setColorAttributes(ZolFB::FrameBuffer& fb) const
{
    fb.newAttribute("File", m_filename);
    setTransferFunction(fb, m_gammaCurve);
    setColorSpace(fb, m_colorSpace, m_pixelType);
    std::vector<const char*> shown = {VideoDecodeMode, VideoPixelType, ImageGammaCurve, ImageColorSpace};
    if (m_hdrx)
    {
        shown.push_back(HdrBlendAlgorithm);
        shown.push_back(HdrBias);
    }
    // Goes through getStringAttribute() so that the buffer shows the settings as reported,
    // including the values that a pixel type imposes.
    for (const char* name : shown) fb.newAttribute(std::string("RED/Decode/") + name, getStringAttribute(name));
}

// Clip items and frame items have different prefixes, so a key found in both keeps both values. If
// the frame's metadata can't be read, those items are left out and the image is still delivered.
void MovieR3D::setMetadata(ZolFB::FrameBuffer& fb, size_t sdkFrame) const
{
    for (size_t i = 0; i < m_clip.MetadataCount(); ++i)
        fb.newAttribute("RED/" + m_clip.MetadataItemKey(i), m_clip.MetadataItemAsString(i));
    R3DSDK::Metadata metadata;
    if (m_clip.GetFrameMetadata(metadata, sdkFrame) == 0)
        for (size_t i = 0; i < metadata.MetadataCount(); ++i)
            fb.newAttribute("RED/frame/" + metadata.MetadataItemKey(i), metadata.MetadataItemAsString(i));
    fb.newAttribute("R3DSDK/Version", std::to_string(R3DSDK::SdkVersionMajor) + "." +
                                          std::to_string(R3DSDK::SdkVersionMinor));
}

void MovieR3D::identifiersAtFrame(const ReadRequest& request, StringVector& ids)
{
    // Clamped as in imagesAtFrame(), so all requests past the end share the last frame's id. Ids
    // already in the list are kept.
    ids.push_back(identifier(clampedFrame(request.frame)));
}

size_t MovieR3D::audioFillBuffer(const AudioReadRequest&, ZolAudio::AudioBuffer&) { return 0; }

void MovieR3D::flush() {}

Movie* MovieR3D::clone() const
{
    // The smart pointer frees the copy if open() throws. A reader that was never given a path
    // yields an unopened copy.
    auto copy = std::make_unique<MovieR3D>(m_io);
    if (!m_filename.empty()) copy->open(m_filename);
    return copy.release();
}

// The decode settings exist as strings only, so the bool, int and double accessors ignore writes
// and answer false or zero.
bool MovieR3D::getBoolAttribute(const std::string&) const { return false; }
void MovieR3D::setBoolAttribute(const std::string&, bool) {}
int MovieR3D::getIntAttribute(const std::string&) const { return 0; }
void MovieR3D::setIntAttribute(const std::string&, int) {}
double MovieR3D::getDoubleAttribute(const std::string&) const { return 0.0; }
void MovieR3D::setDoubleAttribute(const std::string&, double) {}

std::string MovieR3D::getStringAttribute(const std::string& name) const
{
    if (name == VideoDecodeMode) return nameOf(m_decodeMode);
    if (name == VideoPixelType) return nameOf(m_pixelType);
    // The pixel type can overrule the stored curve or colour space in what is reported. The
    // members keep their values, which show again once another pixel type is set.
    if (name == ImageGammaCurve) return isHalfFloat(m_pixelType) ? "ImageGammaLinear" : nameOf(m_gammaCurve);
    if (name == ImageColorSpace)
        return m_pixelType == R3DSDK::PixelType_HalfFloat_RGB_ACES_Int ? "ACES" : nameOf(m_colorSpace);
    if (name == HdrBlendAlgorithm) return nameOf(m_blendAlgorithm);
    if (name == HdrBias)
    {
        std::ostringstream text;
        text << m_bias;
        return text.str();
    }
    return Movie::getStringAttribute(name);
}

// Bad text doesn't fail: an unknown enumerator name selects the default row, and a bias that
// doesn't start with a number becomes 0.
void MovieR3D::setStringAttribute(const std::string& name, const std::string& value)
{
    if (name == VideoDecodeMode)
        m_decodeMode = decodeModeNamed(value);
    else if (name == VideoPixelType)
        m_pixelType = pixelTypeNamed(value);
    else if (name == ImageGammaCurve)
        m_gammaCurve = gammaCurveNamed(value);
    else if (name == ImageColorSpace)
        m_colorSpace = colorSpaceNamed(value);
    else if (name == HdrBlendAlgorithm)
        m_blendAlgorithm = blendAlgorithmNamed(value);
    else if (name == HdrBias)
        m_bias = float(std::atof(value.c_str()));
    else
        std::cout << "MovieR3D: unknown string attribute " << name << std::endl;
}

} // namespace ZolMovie
