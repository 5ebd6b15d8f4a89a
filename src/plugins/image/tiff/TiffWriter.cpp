/*
 * Writes a frame buffer as a single TIFF image. prepare first brings a working buffer to a sample
 * type and plane layout the file can hold, and the tags are then derived from that result, not
 * from the caller's buffer. Rows go out last first through a scratch row, one plane after another
 * when planes are kept separate. Failures to open, write or flush throw, and TiffOutput closes the
 * file on every way out.
 */
#include "Tiff/IOtiff.h"

#include "TiffCompression.h"

#include <FilmScan/WorkingBuffer.h>
#include <ZolExc/Throw.h>
#include <ZolFB/Operations.h>

#include <tiffio.h>

#include <cstring>
#include <iostream>
#include <vector>

namespace ZolFB {

namespace {

bool packed(FrameBuffer::DataType type)
{
    // Relies on the enum order: the packed types must stay together directly before UNSET.
    return type >= FrameBuffer::PACKED_R10_G10_B10_X2 && type < FrameBuffer::UNSET;
}

// Single-channel planes of one size and type, which TIFF keeps as separate planes.
bool uniformPlanes(const FrameBuffer& fb)
{
    for (const FrameBuffer* p = &fb; p; p = p->nextPlane())
        if (p->numChannels() != 1 || p->width() != fb.width() || p->height() != fb.height() ||
            p->dataType() != fb.dataType())
            return false;
    return true;
}

// The buffer as the file will hold it: 8-bit, 16-bit or float samples, planes
// merged unless the request keeps them, and colour converted as the request
// allows. Returns true when the planes are written as separate planes.
bool prepare(FilmScan::WorkingBuffer& working, bool yryby, const FrameBufferIO::WriteRequest& request)
{
    const FrameBuffer::DataType type = working->dataType();
    if (type == FrameBuffer::HALF) working.replace(copyConvert(working.get(), FrameBuffer::FLOAT));
    else if (packed(type)) working.replace(convertToLinearRGB709(working.get()));
    else if (type != FrameBuffer::UCHAR && type != FrameBuffer::USHORT && type != FrameBuffer::FLOAT)
        ZolExc::throwWith<UnsupportedException>("TIFF: Unsupported data format: ", int(type));

    if (working->numPlanes() > 1)
    {
        // Planes survive only when no colour conversion can follow, because the steps below work
        // on the merged buffer.
        if (request.keepPlanar && !request.allowConversion && !yryby && uniformPlanes(*working)) return true;
        working.replace(mergePlanes(working.get()));
    }
    if (yryby || (request.allowConversion && (working->hasPrimaries() || working->isYUV())))
        working.replace(convertToLinearRGB709(working.get()));
    // Tested afresh, because the buffer may have been replaced since its type was first looked at.
    if (working->dataType() == FrameBuffer::HALF) working.replace(copyConvert(working.get(), FrameBuffer::FLOAT));
    return false;
}

// Because of that reversal, top and bottom swap while left and right stay: TOPRIGHT in the buffer
// becomes BOTRIGHT in the file.
uint16_t orientationTag(FrameBuffer::Orientation orientation)
{
    // Rows are written last row first.
    switch (orientation)
    {
    case FrameBuffer::NATURAL: return ORIENTATION_TOPLEFT;
    case FrameBuffer::TOPLEFT: return ORIENTATION_BOTLEFT;
    case FrameBuffer::TOPRIGHT: return ORIENTATION_BOTRIGHT;
    case FrameBuffer::BOTTOMRIGHT: return ORIENTATION_TOPRIGHT;
    default: return 0;
    }
}

// An empty codec takes the default silently; an unknown name warns but does not stop the write.
uint16_t compressionOf(const std::string& codec)
{
    uint16_t code = Tiff::defaultCompression;
    if (!codec.empty() && !Tiff::compressionCode(codec, code))
        std::cerr << "WARNING: IOtiff: unknown compression type " << codec << ", using DEFLATE instead" << std::endl;
    return code;
}

// Owns the libtiff handle, so an exception during writing still closes it. The handle is null when
// the open failed, which the caller has to check.
struct TiffOutput
{
    explicit TiffOutput(const std::string& path) : tif(TIFFOpen(path.c_str(), "w")) {}
    ~TiffOutput()
    {
        if (tif) TIFFClose(tif);
    }
    TIFF* tif;
};

} // namespace

void IOtiff::writeImage(const FrameBuffer& buffer, const std::string& path, const WriteRequest& request) const
{
    FilmScan::WorkingBuffer working(buffer);
    const bool separate = prepare(working, buffer.isYRYBY(), request);
    const FrameBuffer& fb = *working;
    // Separate planes hold one channel each, so the number of planes is the number of samples.
    const int samples = separate ? fb.numPlanes() : fb.numChannels();
    const uint16_t photometric = fb.isYUV() ? PHOTOMETRIC_YCBCR : samples <= 2 ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB;

    TiffOutput out(path);
    TIFF* tif = out.tif;
    if (!tif) ZolExc::throwWith<IOException>("TIFF: cannot open ", path, " for writing");
    // The layout fields have to be set before the first scanline, as libtiff fixes its strips and
    // encoder from them then.
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, fb.dataType() == FrameBuffer::FLOAT ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, orientationTag(fb.orientation()));
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(fb.width()));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(fb.height()));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(samples));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(8 * fb.bytesPerChannel()));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, separate ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    // The whole height is one strip, so a contiguous file has one strip and a separate file one
    // per plane.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(fb.height()));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, compressionOf(request.codec));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    // Our samples are not subsampled; TIFF's default would say 2 x 2.
    if (photometric == PHOTOMETRIC_YCBCR) TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(1), uint16_t(1));
    // A lone "A" channel is written as plain gray, since an extra sample needs another sample
    // beside it.
    if (fb.hasChannel("A") && samples > 1)
    {
        const uint16_t associated = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &associated);
    }

    // libtiff may change the row it encodes: it gets a copy.
    std::vector<unsigned char> row;
    const int height = fb.height();
    int s = 0;
    // Runs once for contiguous data; for separate planes, s tells libtiff which sample the row
    // belongs to.
    for (const FrameBuffer* plane = &fb; plane && (separate || plane == &fb); plane = plane->nextPlane(), ++s)
    {
        row.resize(size_t(plane->width()) * plane->bytesPerPixel());
        for (int i = 0; i < height; ++i)
        {
            // With height 4, file row 0 comes from scanline 3 and file row 3 from scanline 0.
            std::memcpy(row.data(), plane->scanline<unsigned char>(height - 1 - i), row.size());
            if (TIFFWriteScanline(tif, row.data(), uint32_t(i), uint16_t(s)) < 0)
                ZolExc::throwWith<IOException>("TIFF: Error write scanline ", path);
        }
    }
    // Flushed here because the destructor has no way to report that the last data could not be
    // written.
    if (!TIFFFlush(tif)) ZolExc::throwWith<IOException>("TIFF: cannot write ", path);
}

} // namespace ZolFB
