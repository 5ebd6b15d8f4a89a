/*
 * Reads and writes the text header and the pixel rows of a Radiance file, with RGBEPixel
 * converting between four-byte pixels and three floats. The header has to be read first, because
 * its width decides whether rows can be coded at all. A coded row holds its four component planes
 * one after another, so both directions keep a whole row in memory to join or split the pixels. A
 * failure is reported where it is met and passed up from there as a bare -1.
 */
#include "RGBECodec.h"

#include "RGBEPixel.h"

#include <FilmScan/ImageSize.h>
#include <FilmScan/LeadingNumber.h>

#include <cstring>
#include <iostream>
#include <sstream>

namespace ZolFB {
namespace RGBE {

namespace {

// Scan lines of these widths can be run-length coded.
constexpr int leastCodedWidth = 8;
// The row start keeps the width in two bytes, and the reader takes a set top bit in the first of
// them as a sign of flat data, so a width has 15 bits at most.
constexpr int mostCodedWidth = 0x7fff;
// A run packet repeats one byte up to 127 times; a literal packet carries up to 128 bytes.
constexpr size_t longestRun = 127;
// A count byte of 128 is still a literal and 129 to 255 are runs of 1 to 127, so the two limits
// differ by one.
constexpr size_t longestLiteral = 128;
constexpr size_t leastLongRun = 4;

bool codedWidth(int width) { return width >= leastCodedWidth && width <= mostCodedWidth; }

// Reads `count` flat pixels into `rgb`.
int readFlatPixels(ByteSource& in, float* rgb, uint64_t count)
{
    unsigned char pixel[4];
    for (uint64_t i = 0; i < count; ++i, rgb += 3)
    {
        if (!in.read(pixel, 4)) return rgbeError(ReadError, nullptr, false);
        rgbeToFloat(pixel, rgb);
    }
    return 0;
}

// Decodes one run-length coded component plane of `width` bytes into `plane`.
int readPlane(ByteSource& in, unsigned char* plane, int width)
{
    for (int at = 0; at < width;)
    {
        int count = in.get();
        if (count < 0) return rgbeError(ReadError, nullptr, false);
        const bool run = count > 128;
        if (run) count -= 128;
        // A count of zero would make no progress, and one past the end of the row would write
        // beyond the plane. With width 10 and 8 bytes done, a packet of 3 is refused because only
        // 2 are left.
        if (count == 0 || count > width - at) return rgbeError(FormatError, "bad scanline data", false);
        if (run)
        {
            const int value = in.get();
            if (value < 0) return rgbeError(ReadError, nullptr, false);
            std::memset(plane + at, value, size_t(count));
        }
        else if (!in.read(plane + at, size_t(count)))
            return rgbeError(ReadError, nullptr, false);
        at += count;
    }
    return 0;
}

// `line` as the words between its blanks.
std::vector<std::string> words(const char* line)
{
    std::istringstream text(line);
    std::vector<std::string> result;
    for (std::string word; text >> word;) result.push_back(word);
    return result;
}

// A resolution word as an image side, or -1 when it is none a header may claim.
int imageSide(const std::string& word)
{
    uint32_t side = 0;
    return FilmScan::leadingImageSide(word, side) && side > 0 ? int(side) : -1;
}

} // namespace

int rgbeError(ErrorCode code, const char* message, bool quiet)
{
    if (quiet) return -1;
    // Read and write errors ignore `message`, so callers pass null with them; a format error
    // prints it and needs a real string.
    switch (code)
    {
    case ReadError: std::cerr << "ERROR: IOrgbe while reading file" << std::endl; break;
    case WriteError: std::cerr << "ERROR: IOrgbe while writing file" << std::endl; break;
    default: std::cerr << "ERROR: IOrgbe: " << message << std::endl; break;
    }
    return -1;
}

int readHeader(std::FILE* file, int& width, int& height, bool quiet)
{
    char line[128];
    do
    {
        if (!std::fgets(line, sizeof line, file)) return rgbeError(ReadError, nullptr, quiet);
    } while (line[0] != '\0' && line[0] != '\n');
    if (!std::fgets(line, sizeof line, file)) return rgbeError(ReadError, nullptr, quiet);
    const std::vector<std::string> resolution = words(line);
    if (resolution.size() != 4 || resolution[0] != "-Y" || resolution[2] != "+X")
        return rgbeError(ReadError, nullptr, quiet);
    height = imageSide(resolution[1]);
    width = imageSide(resolution[3]);
    // The sign tests come first because -1 converted to uint32_t would be a huge size.
    if (width < 0 || height < 0 || !FilmScan::plausibleImageSize(uint32_t(width), uint32_t(height)))
        return rgbeError(ReadError, nullptr, quiet);
    return 0;
}

uint64_t leastPixelBytes(int width, int height)
{
    if (!codedWidth(width)) return uint64_t(width) * uint64_t(height) * 4;
    // Rounds up: a width of 1920 needs 16 packets, as 15 x 127 is only 1905. Such a row takes at
    // least 4 + 4 x 2 x 16 = 132 bytes.
    const uint64_t packetsPerPlane = (uint64_t(width) + longestRun - 1) / longestRun;
    return uint64_t(height) * (4 + 4 * 2 * packetsPerPlane);
}

int readPixelsRLE(ByteSource& in, float* rgb, int width, int scanLines)
{
    if (!codedWidth(width)) return readFlatPixels(in, rgb, uint64_t(width) * uint64_t(scanLines));
    std::vector<unsigned char> planes(size_t(width) * 4);
    for (int line = 0; line < scanLines; ++line)
    {
        unsigned char start[4];
        if (!in.read(start, 4)) return rgbeError(ReadError, nullptr, false);
        if (start[0] != 2 || start[1] != 2 || (start[2] & 0x80))
        {
            // Not run-length coded: the rest of the image is flat.
            rgbeToFloat(start, rgb);
            // The four bytes just read were this row's first pixel, so one pixel fewer remains;
            // rows already decoded are taken off through `line`.
            return readFlatPixels(in, rgb + 3, uint64_t(width) * uint64_t(scanLines - line) - 1);
        }
        // Width 1920 is stored as 7 and 128, since 7 x 256 + 128 = 1920.
        if ((int(start[2]) << 8 | start[3]) != width) return rgbeError(FormatError, "wrong scanline width", false);
        for (int plane = 0; plane < 4; ++plane)
            if (readPlane(in, planes.data() + size_t(plane) * size_t(width), width) != 0) return -1;
        for (int x = 0; x < width; ++x, rgb += 3)
        {
            const unsigned char pixel[4] = {planes[size_t(x)], planes[size_t(width + x)],
                                            planes[size_t(2 * width + x)], planes[size_t(3 * width + x)]};
            rgbeToFloat(pixel, rgb);
        }
    }
    return 0;
}

int writeHeader(FilmScan::CheckedOutputFile& out, int width, int height)
{
    const std::string header = "#?RGBE\nFORMAT=32-bit_rle_rgbe\n\n-Y " + std::to_string(height) + " +X " +
                               std::to_string(width) + "\n";
    return out.write(header.data(), header.size()) ? 0 : rgbeError(WriteError, nullptr, false);
}

void appendBytesRLE(std::vector<unsigned char>& out, const unsigned char* bytes, size_t count)
{
    size_t at = 0;
    while (at < count)
    {
        // Find the next run of at least leastLongRun equal bytes.
        size_t runStart = at, runLength = 0, previousLength = 0;
        // Steps from run to run, keeping the length of the one before. For A A A B B B B B it
        // stops with runStart 3, runLength 5 and previousLength 3, and the output is 131 A, 133 B.
        // If no long run follows, runStart ends at `count` and everything before it goes out
        // below.
        while (runLength < leastLongRun && runStart < count)
        {
            runStart += runLength;
            previousLength = runLength;
            runLength = 1;
            while (runStart + runLength < count && runLength < longestRun &&
                   bytes[runStart] == bytes[runStart + runLength])
                ++runLength;
        }
        // A run of 2 or 3 right before it, starting here, is cheaper as a run.
        if (previousLength > 1 && previousLength == runStart - at)
        {
            out.push_back(static_cast<unsigned char>(128 + previousLength));
            out.push_back(bytes[at]);
            at = runStart;
        }
        while (at < runStart)
        {
            const size_t literal = std::min(longestLiteral, runStart - at);
            out.push_back(static_cast<unsigned char>(literal));
            out.insert(out.end(), bytes + at, bytes + at + literal);
            at += literal;
        }
        // The search can also end at the end of the data with a shorter length; nothing is left to
        // write then.
        if (runLength >= leastLongRun)
        {
            out.push_back(static_cast<unsigned char>(128 + runLength));
            out.push_back(bytes[runStart]);
            at += runLength;
        }
    }
}

int writePixelsRLE(FilmScan::CheckedOutputFile& out, const FrameBuffer& fb)
{
    const int width = fb.width();
    std::vector<unsigned char> pixels(size_t(width) * 4), plane(static_cast<size_t>(width)), line;
    for (int row = 0; row < fb.height(); ++row)
    {
        const float* rgb = fb.scanline<float>(row);
        for (int x = 0; x < width; ++x) floatToRGBE(rgb + 3 * x, &pixels[size_t(x) * 4]);
        line.clear();
        // A width that cannot be coded is written as plain pixels without start bytes, which is
        // what readPixelsRLE expects for it.
        if (!codedWidth(width)) line = pixels;
        else
        {
            const unsigned char start[4] = {2, 2, static_cast<unsigned char>(width >> 8),
                                            static_cast<unsigned char>(width & 0xff)};
            line.assign(start, start + 4);
            for (int component = 0; component < 4; ++component)
            {
                for (int x = 0; x < width; ++x) plane[size_t(x)] = pixels[size_t(x) * 4 + size_t(component)];
                appendBytesRLE(line, plane.data(), plane.size());
            }
        }
        if (!out.write(line.data(), line.size())) return rgbeError(WriteError, nullptr, false);
    }
    return 0;
}

} // namespace RGBE
} // namespace ZolFB
