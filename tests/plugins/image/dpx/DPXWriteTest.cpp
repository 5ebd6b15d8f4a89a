// Writing DPX files: header fields from the request, pixel packing and
// orientation, failures, and other readers of what we write.
#include "DPXPluginHarness.h"

#include <ZolTest/AttributeText.h>
#include <ZolTest/FileSizeLimit.h>
#include <ZolTest/MessageOf.h>

#include <ZolFB/ColorSpace.h>

#include <gtest/gtest.h>

#include <functional>
#include <fstream>
#include <iterator>
#include <sys/stat.h>

using namespace ZolFB;
using ZolTest::attributeText;
using ZolTest::messageOf;

namespace {

// Holds a written file as it lies on disk: nothing is swapped, so the checks rely on the writer
// using the host's byte order.
struct Written
{
    DPX::DPXHeader header;
    std::vector<uint32_t> words;
    size_t size = 0;
};

// A 2 x 2 16-bit RGB buffer whose rows differ: row 0 white, row 1 black.
std::unique_ptr<FrameBuffer> rgb16(FrameBuffer::Orientation orientation = FrameBuffer::TOPLEFT)
{
    auto fb = std::make_unique<FrameBuffer>(2, 2, 3, FrameBuffer::USHORT, nullptr, nullptr, orientation);
    // Six samples are one row of two RGB pixels.
    std::fill(fb->scanline<uint16_t>(0), fb->scanline<uint16_t>(0) + 6, 0xFFFF);
    std::fill(fb->scanline<uint16_t>(1), fb->scanline<uint16_t>(1) + 6, 0);
    return fb;
}

// Writes the buffer, then loads the raw bytes without using the plug-in's reader, so a mistake
// shared by both sides cannot hide. Each call replaces out.dpx.
Written writeAndLoad(const DPXPluginHarness& dpx, const FrameBuffer& fb, const FrameBufferIO::StringPairVector& params = {})
{
    const std::string path = dpx.dir.file("out.dpx");
    FrameBufferIO::WriteRequest request;
    request.parameters = params;
    dpx.io->writeImage(fb, path, request);
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    Written w;
    w.size = bytes.size();
    std::memcpy(&w.header, bytes.data(), sizeof w.header);
    // The offset is taken from the file, so a changed alignment still finds the pixels.
    const size_t offset = w.header.imageOffset;
    w.words.resize((bytes.size() - offset) / 4);
    std::memcpy(w.words.data(), bytes.data() + offset, w.words.size() * 4);
    return w;
}

// An undefined header float has all bits set, which is a NaN and unequal even to itself, so such
// fields are compared by their bits.
uint32_t bitsOf(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

bool exists(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

} // namespace

TEST(DPXWrite, DefaultHeaderAndPixels)
{
    DPXPluginHarness dpx;
    const Written w = writeAndLoad(dpx, *rgb16());
    const DPX::DPXHeader& h = w.header;
    // Four pixels of one word each follow the header.
    EXPECT_EQ(w.size, 2048u + 16u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&h.magic), 4), "XPDS");
    EXPECT_STREQ(h.version, "V2.0");
    EXPECT_EQ(h.fileSize, 2064u);
    EXPECT_EQ(h.image.orientation, 0);
    EXPECT_EQ(h.image.elementCount, 1);
    const DPX::DPXImageElement& e = h.image.element[0];
    EXPECT_EQ(e.transfer, 1);
    EXPECT_EQ(e.colorimetric, 6);
    EXPECT_EQ(e.bitSize, 10);
    EXPECT_EQ(e.packing, 1);
    EXPECT_EQ(e.descriptor, 50);
    EXPECT_STREQ(h.creator, "Plimb Software");
    // The rest of the field behind the text is filled with 255, up to its last byte.
    EXPECT_EQ(static_cast<unsigned char>(h.creator[sizeof h.creator - 1]), 255);
    // Without parameters the time code is zero, while the frame rates below are left undefined.
    EXPECT_EQ(h.timeCode, 0u);
    EXPECT_EQ(h.userBits, 0u);
    EXPECT_EQ(bitsOf(h.filmFrameRate), 0xFFFFFFFFu);
    EXPECT_EQ(bitsOf(h.tvFrameRate), 0xFFFFFFFFu);
    EXPECT_EQ(h.xCenter, 1.0f);
    EXPECT_EQ(h.yOriginalSize, 2u);
    EXPECT_EQ(h.heldCount, 1u);
    // 0xFFFF loses six bits and becomes 1023; three of these at bits 22, 12 and 2 give 0xFFFFFFFC,
    // with the two lowest bits zero.
    EXPECT_EQ(w.words, (std::vector<uint32_t>{0xFFFFFFFC, 0xFFFFFFFC, 0, 0}));
}

TEST(DPXWrite, RowsAndColumnsFollowTheRequestedOrientation)
{
    DPXPluginHarness dpx;
    const std::vector<uint32_t> topFirst{0xFFFFFFFC, 0xFFFFFFFC, 0, 0}, bottomFirst{0, 0, 0xFFFFFFFC, 0xFFFFFFFC};
    // A buffer whose first row is the bottom: the file starts with the top of the picture.
    EXPECT_EQ(writeAndLoad(dpx, *rgb16(FrameBuffer::NATURAL)).words, bottomFirst);
    const Written bottomLeft = writeAndLoad(dpx, *rgb16(FrameBuffer::NATURAL), {{"orientation", "BOTTOM_LEFT"}});
    // The requested order is now that of the buffer, so the rows are not turned.
    EXPECT_EQ(bottomLeft.words, topFirst);
    EXPECT_EQ(bottomLeft.header.image.orientation, 2);

    // Columns: a top-right buffer written top-left is mirrored.
    auto fb = rgb16(FrameBuffer::TOPRIGHT);
    // The first pixel in memory is the right edge of the picture, so its zero red must land in the
    // second word, in the top ten bits.
    fb->scanline<uint16_t>(0)[0] = 0;
    EXPECT_EQ(writeAndLoad(dpx, *fb).words[1] >> 22, 0u);
    EXPECT_EQ(fb->scanline<uint16_t>(0)[0], 0) << "the caller's buffer is not changed";
}

TEST(DPXWrite, OtherDataTypesArePackedFromEightOrSixteenBits)
{
    DPXPluginHarness dpx;
    FrameBuffer rgba8(1, 1, 4, FrameBuffer::UCHAR, nullptr, nullptr, FrameBuffer::TOPLEFT);
    std::fill(rgba8.pixels(), rgba8.pixels() + 4, 0xFF);
    // Eight bits are shifted up by two, so 255 becomes 1020 and not 1023. Alpha is dropped.
    EXPECT_EQ(writeAndLoad(dpx, rgba8).words, (std::vector<uint32_t>{1020u << 22 | 1020u << 12 | 1020u << 2}));

    FrameBuffer rgbf(1, 1, 3, FrameBuffer::FLOAT, nullptr, nullptr, FrameBuffer::TOPLEFT);
    std::fill(rgbf.pixels<float>(), rgbf.pixels<float>() + 3, 0.0f);
    rgbf.pixels<float>()[0] = 1.0f;
    // A float of 1.0 reaches the full 1023, which a step through eight bits would not.
    EXPECT_EQ(writeAndLoad(dpx, rgbf).words, (std::vector<uint32_t>{1023u << 22}));
}

TEST(DPXWrite, RequestParametersSetTheHeader)
{
    DPXPluginHarness dpx;
    const auto fb = rgb16();
    struct Case
    {
        FrameBufferIO::StringPairVector params;
        std::function<void(const Written&)> check;
    };
    const Case cases[] = {
        {{{"alignment", "4096"}},
         [](const Written& w) {
             // Both offsets have to move together, since a reader may use either one.
             EXPECT_EQ(w.header.imageOffset, 4096u);
             EXPECT_EQ(w.header.image.element[0].dataOffset, 4096u);
             EXPECT_EQ(w.size, 4096u + 16u);
         }},
        {{{"alignment", "1000"}}, [](const Written& w) { EXPECT_EQ(w.header.imageOffset, 2048u); }},
        {{{"alignment", "-5"}}, [](const Written& w) { EXPECT_EQ(w.header.imageOffset, 2048u); }},
        {{{"transfer", "LOG"}, {"colorimetric", "NTSC"}},
         [](const Written& w) {
             EXPECT_EQ(w.header.image.element[0].transfer, 3);
             EXPECT_EQ(w.header.image.element[0].colorimetric, 9);
         }},
        {{{"transfer", "7"}}, [](const Written& w) { EXPECT_EQ(w.header.image.element[0].transfer, 7); }},
        {{{"transfer", "log"}}, [](const Written& w) { EXPECT_EQ(w.header.image.element[0].transfer, 1); }},
        {{{"output/transfer", ColorSpace::Linear()}},
         [](const Written& w) { EXPECT_EQ(w.header.image.element[0].transfer, 2); }},
        {{{"output/fps", "25"}, {"output/frame", "90000"}},
         [](const Written& w) {
             // 90000 frames at 25 per second are 3600 seconds, so the time is 01:00:00:00.
             EXPECT_EQ(w.header.timeCode, 0x01000000u);
             EXPECT_EQ(w.header.filmFrameRate, 25.0f);
             EXPECT_EQ(w.header.tvFrameRate, 25.0f);
         }},
        {{{"tv/time_code", "01:00:00:00"}, {"output/frame_position", "10"}},
         [](const Written& w) {
             // The frame position replaces the frames of the given time code, in decimal digits:
             // 10 is stored as 0x10.
             EXPECT_EQ(w.header.timeCode, 0x01000010u);
             EXPECT_EQ(w.header.framePosition, 10u);
         }},
        {{{"output/pa", "1.5"}},
         [](const Written& w) {
             // The ratio is stored as a fraction over one million: 1.5 is 1500000 / 1000000.
             EXPECT_EQ(w.header.pixelAspectH, 1500000u);
             EXPECT_EQ(w.header.pixelAspectV, 1000000u);
         }},
        {{{"output/pa", "1.5"}, {"source/pixel_aspect_V", "2"}},
         [](const Written& w) { EXPECT_EQ(w.header.pixelAspectV, 2u); }},
        {{{"film/mfg_id", "12"}, {"film/prefix", "123"}},
         [](const Written& w) {
             EXPECT_EQ(std::string(w.header.filmMfgId, 2), "12");
             // A text shorter than its field is filled up with 0xFF.
             EXPECT_EQ(std::string(w.header.filmPrefix, 6), "123\xFF\xFF\xFF");
         }},
        {{{"creator", "Grader"}, {"project", "Reel 1"}, {"source/x_original_size", "-1"}},
         [](const Written& w) {
             EXPECT_STREQ(w.header.creator, "Grader");
             EXPECT_STREQ(w.header.project, "Reel 1");
             // A negative size is not used; the buffer's width of 2 takes its place.
             EXPECT_EQ(w.header.xOriginalSize, 2u);
         }},
    };
    // The cases share one plug-in, so this also shows that parameters do not stay from one write
    // to the next.
    for (const Case& c : cases) c.check(writeAndLoad(dpx, *fb, c.params));
}

TEST(DPXWrite, BuffersWithPrimariesAreWrittenLinear)
{
    DPXPluginHarness dpx;
    auto fb = rgb16();
    fb->setPrimaries(0.3127f, 0.329f, 0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f);
    // The primaries win over the request: LOG would give 3, but the file is marked with 2, the
    // code for linear.
    EXPECT_EQ(writeAndLoad(dpx, *fb, {{"transfer", "LOG"}}).header.image.element[0].transfer, 2);
}

TEST(DPXWrite, FailuresAreReportedAndLeaveNoFile)
{
    DPXPluginHarness dpx;
    const auto fb = rgb16();
    // The folder does not exist, so the file cannot be created.
    const std::string unopenable = dpx.dir.file("missing/out.dpx");
    try
    {
        dpx.io->writeImage(*fb, unopenable, FrameBufferIO::WriteRequest());
        ADD_FAILURE() << "no exception";
    }
    catch (const IOException& e)
    {
        EXPECT_EQ(std::string(e.what()), "DPX: cannot open " + unopenable);
    }

    // A file-size limit makes the writes fail as on a full disk.
    const std::string path = dpx.dir.file("full.dpx");
    // At four bytes a pixel this needs 1048576 bytes, far over the limit set below.
    FrameBuffer big(512, 512, 3, FrameBuffer::USHORT);
    std::string message;
    {
        // The limit holds for this block alone, so the checks afterwards run without it.
        ZolTest::FileSizeLimit limit(100000);
        ASSERT_TRUE(limit.active());
        message = messageOf<IOException>([&] { dpx.io->writeImage(big, path, FrameBufferIO::WriteRequest()); });
    }
    // Just the start is compared; the text behind the path is left open.
    EXPECT_EQ(message.rfind("DPX: cannot write " + path + ": ", 0), 0u) << message;
    // The part already written has to be removed, or a later read could take it for a finished
    // file.
    EXPECT_FALSE(exists(path));
}

TEST(DPXWrite, OtherReadersSeeWhatWeWrote)
{
    DPXPluginHarness dpx("--format RGB16");
    FrameBuffer fb(8, 4, 3, FrameBuffer::USHORT, nullptr, nullptr, FrameBuffer::TOPLEFT);
    // The mask clears the low six bits, so packing to ten bits loses nothing, and it also wraps
    // sums above 16 bits.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 24; ++x) fb.scanline<uint16_t>(y)[x] = uint16_t((x * 2731 + y * 9000) & 0xFFC0);
    const std::string path = dpx.dir.file("ours.dpx");
    FrameBufferIO::WriteRequest request;
    request.parameters = {{"creator", "Zol test"}, {"tv/time_code", "01:02:03:04"}, {"output/fps", "24"}};
    dpx.io->writeImage(fb, path, request);

    std::string probe;
    ASSERT_EQ(ZolTest::run("ffprobe -v error -show_entries stream=width,height -of csv=p=0 " + path, &probe), 0);
    EXPECT_EQ(probe, "8,4\n");
    std::string info;
    ASSERT_EQ(ZolTest::run("oiiotool --info -v " + path, &info), 0);
    EXPECT_NE(info.find("Zol test"), std::string::npos) << info;
    EXPECT_NE(info.find("01:02:03:04"), std::string::npos) << info;

    // ffmpeg's decode holds the 10-bit values we packed.
    const std::string raw = dpx.dir.file("ours.raw");
    ASSERT_EQ(ZolTest::run("ffmpeg -loglevel error -y -i " + path + " -f rawvideo -pix_fmt gbrp10le " + raw), 0);
    std::ifstream in(raw, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    // 8 x 4 pixels, three planes, two bytes a sample: 192 bytes.
    ASSERT_EQ(bytes.size(), size_t(8 * 4 * 3 * 2));
    uint16_t red00;
    // Red is the third plane, behind two planes of 32 samples with two bytes each, so it starts at
    // byte 128.
    std::memcpy(&red00, &bytes[2 * (2 * 32)], 2);
    EXPECT_EQ(red00, fb.scanline<uint16_t>(0)[0] >> 6);

    // And our reader gives back the same pixels and header fields.
    const auto buffers = dpx.read(path);
    // The values do not return unchanged, because the reader scales where the writer shifted: 2688
    // is packed as 42 and comes back as 42 * 65535 / 1023 = 2690.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 24; ++x)
            ASSERT_EQ(buffers[0]->scanline<uint16_t>(y)[x], (fb.scanline<uint16_t>(y)[x] >> 6) * 65535 / 1023);
    EXPECT_EQ(attributeText(*buffers[0], "DPX-TV/TimeCode"), "01:02:03:04");
    EXPECT_EQ(attributeText(*buffers[0], "DPX/Creator"), "Zol test");
}
