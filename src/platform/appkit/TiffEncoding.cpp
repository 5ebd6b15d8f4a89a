// A bitmap as an uncompressed TIFF in memory, of the bitmap's own depth,
// sample count and layout; alpha (a sample past the colours) is unassociated.
#include "DecodedBitmap.h"
#include "TiffMemory.h"

namespace {

bool setFields(TIFF* tiff, const DecodedBitmap& b)
{
    int colours = 3;
    uint16_t photometric = PHOTOMETRIC_RGB;
    if (b.colors == DecodedBitmap::Colors::White)
    {
        colours = 1;
        photometric = PHOTOMETRIC_MINISBLACK;
    }
    else if (b.colors == DecodedBitmap::Colors::CMYK)
    {
        colours = 4;
        photometric = PHOTOMETRIC_SEPARATED;
    }
    // TIFFSetField is variadic, so the casts pass each number in the type libtiff reads for that
    // tag. The strip size comes last because TIFFDefaultStripSize works from the width, depth,
    // sample count and layout set before it.
    bool set = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, uint32_t(b.width)) &&
               TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, uint32_t(b.height)) &&
               TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, uint16_t(b.samplesPerPixel)) &&
               TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, uint16_t(b.bitsPerSample)) &&
               TIFFSetField(tiff, TIFFTAG_SAMPLEFORMAT, b.floatingPoint ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT) &&
               TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, b.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG) &&
               TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric) &&
               TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE) &&
               TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
    if (set && b.colors == DecodedBitmap::Colors::CMYK) set = TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
    // RGB with 4 samples gets one alpha entry; CMYK with 4 gets none, as its fourth sample is a
    // colour.
    if (set && b.samplesPerPixel > colours)
    {
        const std::vector<uint16_t> extra(size_t(b.samplesPerPixel - colours), EXTRASAMPLE_UNASSALPHA);
        set = TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, uint16_t(extra.size()), extra.data());
    }
    return set;
}

bool writeSamples(TIFF* tiff, const DecodedBitmap& b)
{
    // A plane is finished before the next begins, with its rows in ascending order, so the strips
    // are filled one after another.
    for (int plane = 0; plane < b.planes(); ++plane)
        for (int y = 0; y < b.height; ++y)
            if (TIFFWriteScanline(tiff, const_cast<uint8_t*>(b.row(plane, y)), uint32_t(y), uint16_t(plane)) < 0)
                return false;
    // Writing the directory here flushes the last strip and gives a result to test, which
    // TIFFClose does not.
    return TIFFWriteDirectory(tiff) == 1;
}

} // namespace

std::vector<uint8_t> encodeTiff(const DecodedBitmap& bitmap)
{
    std::vector<uint8_t> bytes;
    bool written = false;
    {
        // The inner scope closes the TIFF before the bytes are judged, since closing can still
        // write into them.
        TiffMemory memory(bytes);
        TIFF* tiff = memory.open();
        written = tiff && setFields(tiff, bitmap) && writeSamples(tiff, bitmap);
    }
    // An empty vector tells the caller of a failure; partial output is dropped.
    if (!written) bytes.clear();
    return bytes;
}
