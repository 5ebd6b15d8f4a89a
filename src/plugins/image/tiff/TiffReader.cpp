/*
 * Reads one TIFF into a frame buffer and turns its tags into attributes. The directory fields and
 * a sample converter are settled first, and checkImage refuses unsuitable images before the buffer
 * is touched. Pixels then arrive either as libtiff's 8-bit RGBA raster or through readLayout,
 * which shapes planes for the file's own samples. A strip or tile that cannot be read marks the
 * result as partial instead of throwing. Compression, software and resolution are looked up before
 * setTagAttributes, because that call can leave an EXIF directory current in libtiff.
 */
#include "Tiff/IOtiff.h"

#include "TiffCompression.h"
#include "TiffFile.h"
#include "TiffImage.h"
#include "TiffPixels.h"
#include "TiffTags.h"

#include <FilmScan/ImageSize.h>
#include <ZolExc/Throw.h>

#include <algorithm>
#include <cstring>

namespace ZolFB {

using namespace Tiff;

namespace {

// Indexed by sample number, so the first sample's plane is "R" whatever the photometric says.
const char* const planeNames[maxPlanes] = {"R", "G", "B", "A", "Z", "X", "Y", "P", "D", "Q"};

// The largest buffer the reader makes: that of a 2^28-pixel image of four
// 16-bit samples.
const uint64_t maxBufferBytes = uint64_t(1) << 31;

// The image is one the reader can shape a buffer for: libtiff's RGBA raster
// takes any depth it decodes, the other layouts the depths of bufferType.
void checkImage(const TiffImage& image, const SampleConverter& converter, bool rgba, const std::string& path)
{
    if (!rgba && converter.bufferType() == FrameBuffer::UNSET)
        ZolExc::throwWith<UnsupportedException>("TIFF: Unsupported bit depth (", image.bits, ") trying to read ", path);
    if (image.samples == 0)
        ZolExc::throwWith<UnsupportedException>("TIFF: Unsupported sample count (0) trying to read ", path);
    // The product is taken in 64 bits and counts at least four samples, as the RGBA path makes
    // four whatever the file has. An unset type counts as one byte. For example, 16384 x 16384
    // with four 16-bit samples gives exactly 2^31 and passes, while the same image in float gives
    // 2^32 and is refused.
    const uint64_t planes = std::min<uint64_t>(image.samples, maxPlanes);
    if (!FilmScan::plausibleImageSize(image.width, image.height) ||
        uint64_t(image.width) * image.height * std::max<uint64_t>(planes, 4) * std::max<size_t>(converter.bufferSampleBytes(), 1) >
            maxBufferBytes)
        ZolExc::throwWith<IOException>("TIFF: bad image size ", image.width, " x ", image.height, ": ", path);
}

// Strips or tiles into a buffer shaped for the file's samples; false when
// libtiff could not read it all.
bool readLayout(TIFF* tif, const TiffImage& image, const SampleConverter& converter, FrameBuffer& fb,
                const std::string& path)
{
    const int width = int(image.width), height = int(image.height);
    const FrameBuffer::DataType type = converter.bufferType();
    PixelTarget::Layout layout = PixelTarget::Layout::Interleaved;
    int planes = 1;
    if (image.separate())
    {
        // Samples past maxPlanes get no plane and are not read.
        planes = std::min<int>(image.samples, maxPlanes);
        fb.restructurePlanar(width, height, FrameBuffer::StringVector(planeNames, planeNames + planes), type);
        layout = PixelTarget::Layout::Separate;
    }
    else if (type == FrameBuffer::USHORT && image.samples > 1)
    {
        // 16-bit samples of several channels go to a plane each, as the host keeps them.
        fb.restructurePlanar(width, height, FrameBuffer::StringVector(planeNames, planeNames + image.samples), type);
        layout = PixelTarget::Layout::Dealt;
    }
    else
    {
        fb.restructure(width, height, 0, image.samples, type, nullptr, nullptr, FrameBuffer::NATURAL, true, 0, 0,
                       nullptr, false);
    }
    const bool flipped = !image.tiled && stripsFlipped(image);
    // The buffer must have its final planes by now, since the target keeps pointers to them and a
    // reference to the converter. Only strips can be flipped here; tiles go to the rows the file
    // gives.
    PixelTarget target(fb, layout, converter, image.samples, flipped);
    const bool complete =
        image.tiled ? readTiles(tif, image, planes, target, path) : readStrips(tif, image, planes, target);
    const FrameBuffer::Orientation orientation = bufferOrientation(image);
    // Each plane is a buffer with its own orientation, so setting it on the first alone would
    // leave the others unchanged.
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane()) plane->setOrientation(orientation);
    const char* config = image.separate() ? (image.tiled ? "Tiled Separate" : "Separate")
                                          : (image.tiled ? "Tiled Contiguous" : "Contiguous");
    fb.newAttribute("TIFF/PlanarConfig", config);
    return complete;
}

} // namespace

void IOtiff::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    const TiffFile file(path, ioMethod(), ioSize(), ioMaxAsync(), "TIFF: cannot open ");
    TIFF* tif = file.handle();
    const TiffImage image = readImageFields(tif);
    const SampleConverter converter(image.bits, image.format, image.photometric == PHOTOMETRIC_MINISWHITE);
    const bool rgba = takesRGBAPath(image, m_addAlpha);
    checkImage(image, converter, rgba, path);

    // A reused buffer may carry the mark of an earlier read; it is set again below only if this
    // read falls short.
    fb.deleteAttribute("PartialImage");
    bool complete;
    if (rgba)
    {
        char reason[1024];
        // Asked before restructure, so a layout libtiff cannot convert throws while the buffer
        // still has its old shape.
        if (!TIFFRGBAImageOK(tif, reason))
            ZolExc::throwWith<UnsupportedException>("TIFF: Unsupported layout (photometric ", image.photometric, ", ",
                                                    image.bits, " bits, ", image.samples, " samples) trying to read ",
                                                    path);
        fb.restructure(int(image.width), int(image.height), 0, 4, FrameBuffer::UCHAR, nullptr, nullptr,
                       FrameBuffer::NATURAL, true, 0, 0, nullptr, false);
        complete = readRGBA(tif, image, fb);
    }
    else
    {
        complete = readLayout(tif, image, converter, fb, path);
    }
    if (!complete) fb.newAttribute<double>("PartialImage", 1.0);

    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    fb.newAttribute("TIFF/Compression", compressionName(compression));
    char* software = nullptr;
    bool fromVesk = false;
    // The text belongs to libtiff, so the attribute takes a std::string copy.
    if (TIFFGetField(tif, TIFFTAG_SOFTWARE, &software) && software)
    {
        fb.newAttribute("TIFF/Software", std::string(software));
        // Its files carry resolutions that are no pixel aspect.
        fromVesk = std::strncmp(software, "Vesk", 4) == 0;
    }
    // With the aspect switched off, the resolution attributes are still written.
    setResolutionAttributes(tif, fb, !fromVesk);
    setTagAttributes(tif, fb);

    // These values were gathered with the image fields, so the directory change above does not
    // affect them. Only the first extra sample decides; one of another kind leaves AlphaType
    // unset.
    if (!image.extraSamples.empty())
    {
        if (image.extraSamples[0] == EXTRASAMPLE_ASSOCALPHA) fb.newAttribute("AlphaType", "Premultiplied");
        // The host's spelling.
        else if (image.extraSamples[0] == EXTRASAMPLE_UNASSALPHA) fb.newAttribute("AlphaType", "Unpremultipled");
    }
}

} // namespace ZolFB
