/*
 * Makes JPEG 2000 code streams for the tests, decodes them and compares the result with the source
 * samples. A stream comes either from an image file passed to the ojph_compress command or from
 * planes fed line by line to OpenJPH's encoder in memory. The editing functions then return a
 * changed copy and leave their input alone, so their calls can be chained. They find their place
 * by stepping from one marker segment to the next, starting at the SIZ segment, so they need a
 * stream that opens with SOC and SIZ and has intact segment lengths.
 */
#include "HTJ2KStreams.h"

#include <ZolTest/FileBytes.h>
#include <ZolTest/TempDir.h>

#include <gtest/gtest.h>

#include <random>
#include <sstream>

namespace HTJ2KTest {

// The image needs at least two pixels, since the extremes are written to the first two whatever
// the size. Equal arguments give equal samples within one standard library, so a failure can be
// repeated.
Image randomImage(int width, int height, int components, int bitDepth, unsigned seed)
{
    Image image{width, height, components, bitDepth, {}};
    std::mt19937 random(seed);
    const std::uint32_t maximum = (1u << bitDepth) - 1;
    std::uniform_int_distribution<std::uint32_t> value(0, maximum);
    image.samples.resize(size_t(width * height * components));
    for (std::uint32_t& s : image.samples) s = value(random);
    for (int c = 0; c < components; ++c)
    {
        // Random draws alone could miss both ends of the range. With 3 components, samples 0 to 2
        // are the first pixel and become 0, and samples 3 to 5 are the second and become the
        // maximum, 1023 for 10 bits.
        image.samples[size_t(c)] = 0;
        image.samples[size_t(components + c)] = maximum;
    }
    return image;
}

Bytes readFile(const std::string& path) { return ZolTest::readFileBytes(path); }

void writeFile(const std::string& path, const Bytes& bytes) { ZolTest::writeFileBytes(path, bytes); }

namespace {

// A failed command is recorded with its output, which 2>&1 extends with the error text, but the
// target path is returned all the same and the test goes on. Paths go into the command unquoted,
// so they must not contain spaces.
std::string compress(const std::string& source, const std::string& target, const std::string& arguments)
{
    std::string output;
    const int status =
        ZolTest::run("ojph_compress -i " + source + " -o " + target + " " + arguments + " 2>&1", &output);
    EXPECT_EQ(status, 0) << output;
    return target;
}

// Appends one byte up to 8 bits and two above: 0x0ABC becomes 0A BC in big-endian order and BC 0A
// otherwise. Bits above the sixteenth are dropped.
void appendSample(Bytes& bytes, std::uint32_t value, int bitDepth, bool bigEndian)
{
    if (bitDepth <= 8)
        bytes.push_back(std::uint8_t(value));
    else if (bigEndian)
        bytes.insert(bytes.end(), {std::uint8_t(value >> 8), std::uint8_t(value)});
    else
        bytes.insert(bytes.end(), {std::uint8_t(value), std::uint8_t(value >> 8)});
}

} // namespace

// The header's maximum value carries the bit depth: 10 bits give 1023, and a maximum above 255
// means two bytes a sample, high byte first. An image without exactly one component is written as
// P6, so it must have three.
std::string compressNetpbm(const std::string& folder, const std::string& name, const Image& image,
                           const std::string& extraArguments)
{
    std::ostringstream header;
    header << (image.components == 1 ? "P5" : "P6") << "\n"
           << image.width << " " << image.height << "\n"
           << ((1u << image.bitDepth) - 1) << "\n";
    const std::string text = header.str();
    Bytes bytes(text.begin(), text.end());
    for (std::uint32_t s : image.samples) appendSample(bytes, s, image.bitDepth, true);
    const std::string source = folder + "/" + name + (image.components == 1 ? ".pgm" : ".ppm");
    writeFile(source, bytes);
    return compress(source, folder + "/" + name + ".j2c", extraArguments);
}

std::string compressRaw(const std::string& folder, const std::string& name, const Image& image, bool isSigned)
{
    Bytes bytes;
    for (std::uint32_t s : image.samples) appendSample(bytes, s, image.bitDepth, false);
    const std::string source = folder + "/" + name + ".yuv";
    writeFile(source, bytes);
    std::ostringstream arguments;
    // Raw samples have no header, so size, depth and signedness travel as arguments. Signedness
    // changes only this declaration, not the bytes written. The single quotes keep a shell from
    // expanding the braces into separate words.
    arguments << "-reversible true -dims '{" << image.width << "," << image.height << "}' -num_comps 1 -signed "
              << (isSigned ? "true" : "false") << " -bit_depth " << image.bitDepth << " -downsamp '{1,1}'";
    return compress(source, folder + "/" + name + ".j2c", arguments.str());
}

// Counts the multiples of step from origin up to, but not including, origin + size, as the
// difference of two quotients rounded up. Size 5 and step 2 give 3 - 0 = 3 from origin 0
// (positions 0, 2, 4), but 3 - 1 = 2 from origin 1 (positions 2, 4).
int planeSize(int origin, int size, int step) { return (origin + size + step - 1) / step - (origin + step - 1) / step; }

Bytes encodeSubsampled(int width, int height, const std::vector<std::pair<int, int>>& sampling,
                       const std::vector<std::vector<std::uint8_t>>& planes, int origin)
{
    ojph::codestream codestream;
    ojph::param_siz siz = codestream.access_siz();
    siz.set_image_offset(ojph::point(ojph::ui32(origin), ojph::ui32(origin)));
    // The extent is the far corner on the reference grid, not the size, so the origin is added.
    // The tile size below reaches the same corner, which puts the whole image in one tile.
    siz.set_image_extent(ojph::point(ojph::ui32(origin + width), ojph::ui32(origin + height)));
    siz.set_tile_size(ojph::size(ojph::ui32(origin + width), ojph::ui32(origin + height)));
    siz.set_num_components(ojph::ui32(planes.size()));
    for (size_t c = 0; c < planes.size(); ++c)
        siz.set_component(ojph::ui32(c), ojph::point(ojph::ui32(sampling[c].first), ojph::ui32(sampling[c].second)),
                          8, false);
    ojph::param_cod cod = codestream.access_cod();
    cod.set_num_decomposition(2);
    cod.set_reversible(true);
    // The colour transform combines the first three components sample by sample, which needs equal
    // sampling, so it stays off.
    cod.set_color_transform(false);
    // Planar order makes the encoder take all lines of one component before the next, as the loops
    // below supply them.
    codestream.set_planar(true);

    ojph::mem_outfile output;
    output.open();
    codestream.write_headers(&output);
    ojph::ui32 component = 0;
    // The first exchange hands in no line and only obtains a buffer. Each later one gives back the
    // filled line, returns the next to fill and sets component to the one it belongs to.
    ojph::line_buf* line = codestream.exchange(nullptr, component);
    for (size_t c = 0; c < planes.size(); ++c)
    {
        const int planeWidth = planeSize(origin, width, sampling[c].first);
        const int planeHeight = planeSize(origin, height, sampling[c].second);
        for (int y = 0; y < planeHeight; ++y)
        {
            // Fails when the encoder's own count of lines for a component differs from
            // planeHeight.
            EXPECT_EQ(component, c);
            for (int x = 0; x < planeWidth; ++x) line->i32[x] = planes[c][size_t(y * planeWidth + x)];
            line = codestream.exchange(line, component);
        }
    }
    codestream.flush();
    // close() frees the memory output's buffer: copy the stream out first.
    Bytes stream(output.get_data(), output.get_data() + output.tell());
    codestream.close();
    return stream;
}

namespace {

constexpr size_t sizStart = 2; // the SIZ marker follows SOC

constexpr std::uint16_t startOfTilePart = 0xFF90;

// Reads at most 4 bytes, all of which must lie inside the stream.
std::uint32_t bigEndian(const Bytes& stream, size_t at, int byteCount)
{
    std::uint32_t value = 0;
    for (int i = 0; i < byteCount; ++i) value = value << 8 | stream[at + size_t(i)];
    return value;
}

// A marker segment's length from its marker on.
size_t segmentSize(const Bytes& stream, size_t at) { return 2 + bigEndian(stream, at + 2, 2); }

// Overwrites bytes in place without growing the stream: 0x0129 in two bytes is stored as 01 29.
void putBigEndian(Bytes& stream, size_t at, std::uint32_t value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i) stream[at + size_t(i)] = std::uint8_t(value >> (8 * (byteCount - 1 - i)));
}

Bytes insertedAt(const Bytes& stream, size_t at, const Bytes& segment)
{
    Bytes result = stream;
    result.insert(result.begin() + std::ptrdiff_t(at), segment.begin(), segment.end());
    return result;
}

// A segment with `marker` whose body is `prefix` then the bytes of `stream`
// from `from` to `to`.
Bytes segmentWith(std::uint16_t marker, const Bytes& prefix, const Bytes& stream, size_t from, size_t to)
{
    Bytes segment{std::uint8_t(marker >> 8), std::uint8_t(marker), 0, 0};
    segment.insert(segment.end(), prefix.begin(), prefix.end());
    segment.insert(segment.end(), stream.begin() + std::ptrdiff_t(from), stream.begin() + std::ptrdiff_t(to));
    // The length counts itself and the body but not the marker, so it is filled in once the body
    // is complete: a 9-byte segment stores 7.
    putBigEndian(segment, 2, std::uint32_t(segment.size() - 2), 2);
    return segment;
}

} // namespace

// Steps by segment lengths instead of scanning bytes, so a marker's value inside a segment body is
// not taken for a marker. The walk ends at the first SOT, because tile data follows it.
size_t segmentAt(const Bytes& stream, std::uint16_t marker)
{
    for (size_t at = sizStart; at + 4 <= stream.size(); at += segmentSize(stream, at))
    {
        const std::uint32_t found = bigEndian(stream, at, 2);
        if (found == marker || found == startOfTilePart) return found == marker ? at : stream.size();
    }
    return stream.size();
}

// The marker must be present: without it there is no length to read at the returned position.
Bytes segmentOf(const Bytes& stream, std::uint16_t marker)
{
    const size_t at = segmentAt(stream, marker);
    return Bytes(stream.begin() + std::ptrdiff_t(at), stream.begin() + std::ptrdiff_t(at + segmentSize(stream, at)));
}

Bytes codingStyleOfComponent(const Bytes& stream, std::uint8_t component)
{
    // COD: marker, Lcod, Scod (bit 0: precinct sizes follow), progression,
    // layers (2), colour transform, then the style COC shares.
    const size_t cod = segmentAt(stream, 0xFF52);
    // The shared style starts after 2 + 2 + 1 + 1 + 2 + 1 = 9 bytes. Only bit 0 of Scod is kept,
    // since it says whether precinct sizes end the copied part.
    return segmentWith(0xFF53, {component, std::uint8_t(stream[cod + 4] & 1)}, stream, cod + 9,
                       cod + segmentSize(stream, cod));
}

Bytes quantisationOfComponent(const Bytes& stream, std::uint8_t component)
{
    const size_t qcd = segmentAt(stream, 0xFF5C);
    return segmentWith(0xFF5D, {component}, stream, qcd + 4, qcd + segmentSize(stream, qcd));
}

Bytes withMainHeaderSegment(const Bytes& stream, const Bytes& segment)
{
    // SIZ has to stay directly behind SOC, so this is the earliest place for another segment.
    return insertedAt(stream, sizStart + segmentSize(stream, sizStart), segment);
}

Bytes withTilePartSegment(const Bytes& stream, const Bytes& segment, int tilePart)
{
    // SOT: marker, Lsot, Isot, Psot (32 bits, from the marker on), TPsot, TNsot.
    size_t sot = segmentAt(stream, startOfTilePart);
    // Psot spans a whole tile part, so adding it leads to the next SOT. Each tile part stepped
    // over must therefore store its real length, not 0.
    for (int i = 0; i < tilePart; ++i) sot += bigEndian(stream, sot + 6, 4);
    Bytes result = insertedAt(stream, sot + 12, segment);
    // Without the longer Psot, a reader would look for the next tile part too early. The SOT lies
    // before the insertion, so its offset holds in both streams.
    putBigEndian(result, sot + 6, bigEndian(stream, sot + 6, 4) + std::uint32_t(segment.size()), 4);
    return result;
}

Bytes withNonLinearTransform(const Bytes& stream, std::uint16_t component, std::uint8_t type)
{
    // The length 6 covers its own two bytes, the two component bytes and the last two.
    return withMainHeaderSegment(
        stream, {0xFF, 0x76, 0x00, 0x06, std::uint8_t(component >> 8), std::uint8_t(component), 0x07, type});
}

// Only the header changes; the coded data still belong to the original size.
Bytes withImageSize(const Bytes& stream, std::uint32_t width, std::uint32_t height)
{
    Bytes result = stream;
    putBigEndian(result, sizStart + 6, width, 4);   // Xsiz
    putBigEndian(result, sizStart + 10, height, 4); // Ysiz
    putBigEndian(result, sizStart + 22, width, 4);  // XTsiz
    putBigEndian(result, sizStart + 26, height, 4); // YTsiz
    return result;
}

Bytes withSizField(const Bytes& stream, size_t offset, std::uint32_t value, int byteCount)
{
    Bytes result = stream;
    putBigEndian(result, sizStart + offset, value, byteCount);
    return result;
}

ZolFB::FrameBuffer* decode(const Bytes& stream, ZolFB::FrameBuffer* target)
{
    ojph::mem_infile input;
    input.open(stream.data(), stream.size());
    return ZolFB::decodeHTJ2K(&input, target);
}

// Takes y as the scanline index without looking at the buffer's orientation. A type other than
// UCHAR is read as 16-bit.
std::uint32_t stored(const ZolFB::FrameBuffer& fb, int x, int y, int c)
{
    const size_t index = size_t(x * fb.numChannels() + c);
    return fb.dataType() == ZolFB::FrameBuffer::UCHAR ? fb.scanline<std::uint8_t>(y)[index]
                                                      : fb.scanline<std::uint16_t>(y)[index];
}

// A wrong shape ends the comparison before any sample is read, but only this function returns; the
// calling test continues.
void expectSamples(const ZolFB::FrameBuffer& fb, const Image& image, int shift)
{
    ASSERT_EQ(fb.width(), image.width);
    ASSERT_EQ(fb.height(), image.height);
    ASSERT_EQ(fb.numChannels(), image.components);
    int wrong = 0;
    // The counter rises only for differing samples, so at most five are reported. With a shift of
    // 6, a 10-bit 1023 is expected as 65472.
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < image.components; ++c)
                if (stored(fb, x, y, c) != image.at(x, y, c) << shift && wrong++ < 5)
                    ADD_FAILURE() << "(" << x << ", " << y << ", " << c << "): " << stored(fb, x, y, c)
                                  << " != " << (image.at(x, y, c) << shift);
}

} // namespace HTJ2KTest
