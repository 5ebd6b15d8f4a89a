/*
 * Describes and reads JPEG files for the frame-buffer interface. Both ways in construct a
 * JPEG::Decoder, which has read the header by the time it exists, and let choosePath pick the
 * output form from that header and the storage format. getImageInfo stops at the calculated
 * dimensions; readImage goes on to the pixels, the attributes and the end of decompression.
 */
#include "JPEG/IOjpeg.h"

#include "JpegDecoder.h"
#include "JpegPaths.h"

#include <memory>

namespace ZolFB {

IOjpeg::IOjpeg(StorageFormat format, IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : StreamingFrameBufferIO("IOjpeg", "m2", ioMethod, ioSize, ioMaxAsync), m_format(format)
{
    addType("jpeg", "JPEG Image", 66060);
    addType("jpg", "JPEG Image", 66060);
}

std::string IOjpeg::about() const { return "JPEG (IJG " + std::to_string(JPEG_LIB_VERSION) + ")"; }

void IOjpeg::getImageInfo(const std::string& path, FBInfo& info) const
{
    JPEG::Decoder decoder(path, true);
    jpeg_decompress_struct& header = decoder.info();
    const JPEG::Path path_ = JPEG::choosePath(header, m_format == PlanarYUV, m_format == RGBA);
    // Decompression is not started here, so this step is what fills in output_width and
    // output_height.
    decoder.check(JPEG::calcOutputDimensions(decoder.calls()));
    info.width = int(header.output_width);
    info.height = int(header.output_height);
    info.numChannels = JPEG::channelsOf(path_, header);
    info.dataType = FrameBuffer::UCHAR;
    info.orientation = path_ == JPEG::Path::PlanarYUV ? FrameBuffer::TOPLEFT : FrameBuffer::NATURAL;
    // A density of 0 on either side counts as square pixels, which also avoids dividing by zero; 2
    // by 1 gives 2.0.
    info.pixelAspect = header.X_density && header.Y_density ? float(header.X_density) / float(header.Y_density) : 1.0f;
    JPEG::addAttributes(header, info.proxy);
}

void IOjpeg::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    std::unique_ptr<JPEG::Decoder> decoder =
        ioMethod() == StandardIO
            ? std::make_unique<JPEG::Decoder>(path, false)
            : std::make_unique<JPEG::Decoder>(path, JPEG::Decoder::Stream{int(ioMethod()), ioSize(), ioMaxAsync()});
    jpeg_decompress_struct& info = decoder->info();
    const JPEG::Path chosen = JPEG::choosePath(info, m_format == PlanarYUV, m_format == RGBA);
    JPEG::readPixels(*decoder, chosen, fb);
    if (info.X_density != info.Y_density && info.X_density && info.Y_density)
        fb.setPixelAspectRatio(float(info.X_density) / float(info.Y_density));
    JPEG::addAttributes(info, fb);
    // Finishing must come after addAttributes: libjpeg drops the saved marker list when it
    // finishes.
    decoder->check(JPEG::finishDecompress(decoder->calls()));
}

} // namespace ZolFB
