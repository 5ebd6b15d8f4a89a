// TIFF through libtiff, from memory. Grey, RGB and CMYK images of 1 to 16-bit
// integer or 32-bit float samples keep their depth and layout (min-is-white
// grey is turned to min-is-black); any other kind libtiff can render comes
// as 8-bit RGBA.
#include "DecodedBitmap.h"
#include "TiffMemory.h"

#include <cstring>

namespace {

// The tags that decide how an image is read. hasPhotometric is kept apart because the preset
// photometric would otherwise look like a value from the file.
struct TiffShape
{
    uint32_t width = 0;
    uint32_t height = 0;
    uint16_t samplesPerPixel = 1;
    uint16_t bitsPerSample = 1;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t planarConfig = PLANARCONFIG_CONTIG;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t inkSet = INKSET_CMYK;
    bool hasPhotometric = false;
};

TiffShape shapeOf(TIFF* tiff)
{
    TiffShape s;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &s.width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &s.height);
    // The Defaulted calls supply TIFF's own default for an absent tag. Width and height have none
    // and stay 0 when missing.
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &s.samplesPerPixel);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &s.bitsPerSample);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &s.sampleFormat);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &s.planarConfig);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &s.inkSet);
    s.hasPhotometric = TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &s.photometric) == 1;
    return s;
}

// The bitmap the samples are read into as they are; none when the image
// needs libtiff's rendering instead.
std::optional<DecodedBitmap> directBitmap(TIFF* tiff, const TiffShape& s)
{
    DecodedBitmap b;
    const int samples = s.samplesPerPixel;
    const bool white = s.photometric == PHOTOMETRIC_MINISBLACK || s.photometric == PHOTOMETRIC_MINISWHITE;
    // Tiled images cannot be read by scanlines, and without a photometric tag the meaning of the
    // samples is unknown.
    if (!s.hasPhotometric || TIFFIsTiled(tiff)) return std::nullopt;
    // Each kind may have one sample beyond its colours: grey 1 or 2, RGB 3 or 4, CMYK 4 or 5.
    // Others, such as palette images, go to rendering.
    if (white && samples <= 2)
        b.colors = DecodedBitmap::Colors::White;
    else if (s.photometric == PHOTOMETRIC_RGB && samples >= 3 && samples <= 4)
        b.colors = DecodedBitmap::Colors::RGB;
    else if (s.photometric == PHOTOMETRIC_SEPARATED && s.inkSet == INKSET_CMYK && samples >= 4 && samples <= 5)
        b.colors = DecodedBitmap::Colors::CMYK;
    else
        return std::nullopt;
    // Float samples are taken only at 32 bits and not as min-is-white, because invertSamples works
    // on integer bits. A 16-bit float or a 32-bit integer image goes to rendering.
    if (s.sampleFormat == SAMPLEFORMAT_IEEEFP && s.bitsPerSample == 32 && s.photometric != PHOTOMETRIC_MINISWHITE)
        b.floatingPoint = true;
    else if (s.sampleFormat != SAMPLEFORMAT_UINT || s.bitsPerSample > 16)
        return std::nullopt;
    b.width = int(s.width);
    b.height = int(s.height);
    b.samplesPerPixel = samples;
    b.bitsPerSample = s.bitsPerSample;
    // With a single sample both layouts are the same, so it counts as not planar.
    b.planar = s.planarConfig == PLANARCONFIG_SEPARATE && samples > 1;
    return b;
}

// Turns each sample into the maximum less its value. Flipping whole bytes does this for packed
// samples too: at 4 bits, 0x1f holds 1 and 15 and becomes 0xe0, which is 14 and 0. At 16 bits
// 0x1234 becomes 0xedcb.
void invertSamples(DecodedBitmap& b)
{
    if (b.bitsPerSample == 16)
        for (size_t i = 0; i + 1 < b.samples.size(); i += 2)
        {
            uint16_t sample;
            std::memcpy(&sample, &b.samples[i], 2);
            sample = uint16_t(0xffff - sample);
            std::memcpy(&b.samples[i], &sample, 2);
        }
    else
        for (uint8_t& byte : b.samples) byte = uint8_t(~byte);
}

bool readSamples(TIFF* tiff, DecodedBitmap& b, bool minIsWhite)
{
    // libtiff writes a full scanline into the row it is given, so one longer than the bitmap's row
    // has to be refused before reading.
    if (!b.allocate() || TIFFScanlineSize64(tiff) > uint64_t(b.bytesPerRow)) return false;
    // Rows are read in rising order within a plane, which suits compressed data that decodes from
    // the start of a strip. One failed row fails the image.
    for (int plane = 0; plane < b.planes(); ++plane)
        for (int y = 0; y < b.height; ++y)
            if (TIFFReadScanline(tiff, b.row(plane, y), uint32_t(y), uint16_t(plane)) < 0) return false;
    if (minIsWhite) invertSamples(b);
    return true;
}

bool readRendered(TIFF* tiff, DecodedBitmap& b, const TiffShape& s)
{
    char message[1024];
    // Asks libtiff first whether it can render this kind of image; the reason it writes to the
    // message is not used.
    if (!TIFFRGBAImageOK(tiff, message)) return false;
    b.width = int(s.width);
    b.height = int(s.height);
    b.samplesPerPixel = 4;
    b.bitsPerSample = 8;
    b.colors = DecodedBitmap::Colors::RGB;
    if (!b.allocate()) return false;
    // One 32-bit word per pixel. The cast comes before the product, so with a 64-bit size_t 70000
    // by 70000 gives 4900000000 and does not wrap at 32 bits.
    std::vector<uint32_t> raster(size_t(s.width) * s.height);
    // The top-left orientation puts the top row first, as the copy below expects; libtiff's plain
    // call starts at the bottom. The final 0 asks it not to stop at the first read error.
    if (!TIFFReadRGBAImageOriented(tiff, s.width, s.height, raster.data(), ORIENTATION_TOPLEFT, 0)) return false;
    for (int y = 0; y < b.height; ++y)
    {
        uint8_t* out = b.row(0, y);
        for (uint32_t x = 0; x < s.width; ++x)
        {
            // The colours are taken out by shifts, so the byte order of the machine does not
            // matter: 0x80102030 gives red 0x30, green 0x20, blue 0x10 and alpha 0x80.
            const uint32_t pixel = raster[size_t(y) * s.width + x];
            *out++ = uint8_t(TIFFGetR(pixel));
            *out++ = uint8_t(TIFFGetG(pixel));
            *out++ = uint8_t(TIFFGetB(pixel));
            *out++ = uint8_t(TIFFGetA(pixel));
        }
    }
    return true;
}

} // namespace

std::optional<DecodedBitmap> decodeTiff(const uint8_t* bytes, size_t size)
{
    // The handle comes from this object and is used only while it is in scope, on the early
    // returns as well.
    TiffMemory memory(bytes, size);
    TIFF* tiff = memory.open();
    if (!tiff) return std::nullopt;
    const TiffShape shape = shapeOf(tiff);
    std::optional<DecodedBitmap> bitmap = directBitmap(tiff, shape);
    if (bitmap)
    {
        // A failed direct read ends the decoding. Rendering is for images directBitmap declined,
        // not a second try.
        if (!readSamples(tiff, *bitmap, shape.photometric == PHOTOMETRIC_MINISWHITE)) return std::nullopt;
        return bitmap;
    }
    DecodedBitmap rendered;
    if (!readRendered(tiff, rendered, shape)) return std::nullopt;
    return rendered;
}
