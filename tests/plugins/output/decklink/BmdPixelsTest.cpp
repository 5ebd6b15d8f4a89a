// The pictures the board plays, for each pixel format and read-back method:
// a picture of four quadrants read back from OpenGL, converted into the
// board's layout and decoded here (by FFmpeg for the Y'CbCr formats, from the
// bit layout for the 10- and 12-bit RGB ones).
#include "BmdRunFixture.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/FileBytes.h>
#include <ZolTest/TempDir.h>

#include <array>
#include <functional>

namespace {

// An odd number of 48- and 8-pixel groups, so the last v210 and 12-bit groups are partial.
constexpr int width = 100;
constexpr int height = 4;

using Codes = std::array<int, 4>; // three components and alpha
using Bytes = std::vector<uint8_t>;
// A decoded pixel's three components at (x, row), row 0 being the first the frame stores.
using Decoded = std::function<std::array<int, 3>(int x, int row)>;

struct Format
{
    const char* description;
    GLenum internalFormat;
    float maxCode;
    // The code drawn for a component and the code the board must carry for it.
    std::function<int(int)> drawn;
    std::function<Decoded(const Bytes&, long rowBytes)> decode;
};

int same(int code)
{
    return code;
}

uint32_t word(const Bytes& bytes, size_t offset)
{
    return uint32_t(bytes[offset]) | uint32_t(bytes[offset + 1]) << 8 | uint32_t(bytes[offset + 2]) << 16 |
           uint32_t(bytes[offset + 3]) << 24;
}

// Runs FFmpeg from a raw input to planar yuv422p (8-bit) or yuv422p10le.
Bytes throughFfmpeg(const Bytes& frame, const std::string& input, bool tenBit)
{
    const ZolTest::TempDir dir;
    ZolTest::writeFileBytes(dir.file("in"), frame);
    const std::string command = "ffmpeg -nostdin -v error -y " + input + " -video_size " + std::to_string(width) +
                                "x" + std::to_string(height) + " -i " + dir.file("in") + " -f rawvideo -pix_fmt " +
                                (tenBit ? "yuv422p10le " : "yuv422p ") + dir.file("out");
    EXPECT_EQ(ZolTest::run(command), 0) << command;
    return ZolTest::readFileBytes(dir.file("out"));
}

Decoded planar422(Bytes planes, bool tenBit)
{
    const size_t sampleBytes = tenBit ? 2 : 1;
    return [planes = std::move(planes), sampleBytes](int x, int row) -> std::array<int, 3> {
        const auto sample = [&](size_t index) {
            const size_t at = index * sampleBytes;
            if (at + sampleBytes > planes.size()) return -1;
            return sampleBytes == 2 ? int(planes[at]) | int(planes[at + 1]) << 8 : int(planes[at]);
        };
        const size_t luma = size_t(width) * height, chroma = size_t(width / 2) * height;
        const size_t c = size_t(row) * (width / 2) + size_t(x / 2);
        return {sample(size_t(row) * width + size_t(x)), sample(luma + c), sample(luma + chroma + c)};
    };
}

const Format formats[] = {
    {"8 Bit RGBA", GL_RGBA8, 255.0f, same,
     [](const Bytes& bytes, long rowBytes) -> Decoded {
         return [&bytes, rowBytes](int x, int row) -> std::array<int, 3> {
             const size_t at = size_t(row * rowBytes + x * 4);
             return {bytes[at + 2], bytes[at + 1], bytes[at]};
         };
     }},
    {"10 Bit RGB", GL_RGB10_A2, 1023.0f, same,
     [](const Bytes& bytes, long rowBytes) -> Decoded {
         return [&bytes, rowBytes](int x, int row) -> std::array<int, 3> {
             const uint32_t w = word(bytes, size_t(row * rowBytes + x * 4));
             return {int(w >> 22 & 1023), int(w >> 12 & 1023), int(w >> 2 & 1023)};
         };
     }},
    // Drawn as 16-bit codes below the next 12-bit step: the board keeps the top 12 bits.
    {"12 Bit RGB", GL_RGBA16, 65535.0f, [](int code) { return code * 16 + 9; },
     [](const Bytes& bytes, long rowBytes) -> Decoded {
         return [&bytes, rowBytes](int x, int row) -> std::array<int, 3> {
             std::array<int, 3> rgb{};
             for (int c = 0; c < 3; ++c)
             {
                 const size_t bit = size_t(x * 3 + c) * 12;
                 const size_t at = size_t(row * rowBytes) + bit / 8;
                 const uint32_t pair = uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8;
                 rgb[size_t(c)] = int(pair >> (bit % 8) & 4095);
             }
             return rgb;
         };
     }},
    {"8 Bit YUV", GL_RGBA8, 255.0f, same,
     [](const Bytes& bytes, long) { return planar422(throughFfmpeg(bytes, "-f rawvideo -pix_fmt uyvy422", false), false); }},
    {"10 Bit YUV", GL_RGB10_A2, 1023.0f, same,
     [](const Bytes& bytes, long) { return planar422(throughFfmpeg(bytes, "-f v210", true), true); }},
};

struct Quadrant
{
    int x, y; // OpenGL origin (y from the bottom row)
    Codes codes;
};

// Codes fitting every format's range (12-bit ones scaled below 4096).
const Quadrant quadrants[] = {{0, 0, {200, 16, 240, 3}},
                              {width / 2, 0, {20, 128, 64, 3}},
                              {0, height / 2, {100, 250, 10, 3}},
                              {width / 2, height / 2, {235, 60, 128, 3}}};

} // namespace

TEST_F(BmdRun, PicturesInEveryPixelFormatByBothMethods)
{
    load({heldBoard(width, height)});
    for (const Format& format : formats)
    {
        Bytes pictures[2];
        const char* methods[2] = {"ipbo", "basic"};
        for (int method = 0; method < 2; ++method)
        {
            SCOPED_TRACE(std::string(format.description) + " " + methods[method]);
            m_device->setDataFormat(dataFormat(format.description));
            start({"--method", methods[method]});
            const ZolGLF::GLFBO* fbo = newFrame(format.internalFormat);
            for (const Quadrant& q : quadrants)
            {
                const float colour[4] = {format.drawn(q.codes[0]) / format.maxCode,
                                         format.drawn(q.codes[1]) / format.maxCode,
                                         format.drawn(q.codes[2]) / format.maxCode, q.codes[3] / 3.0f};
                ZolTest::clearRect(fbo, q.x, q.y, width / 2, height / 2, colour);
            }
            preroll(fbo);
            ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 2));
            const std::vector<DeckLinkStandIn::PlayedFrame> played = DeckLinkStandIn::playedFrames(0);
            ASSERT_EQ(played.size(), 2u);
            // Pixel buffers fill each frame one transfer late: the first keeps its initial content.
            const size_t first = method == 0 ? 1 : 0;
            if (method == 0)
            {
                EXPECT_EQ(played[0].bytes, Bytes(played[0].bytes.size(), 0));
            }
            const Bytes& bytes = played[first].bytes;
            ASSERT_EQ(bytes.size(), size_t(played[first].rowBytes) * height);
            const Decoded decoded = format.decode(bytes, played[first].rowBytes);
            int mismatches = 0;
            for (const Quadrant& q : quadrants)
                for (int row = q.y; row < q.y + height / 2; ++row)
                    for (int x = q.x; x < q.x + width / 2; ++x)
                    {
                        const std::array<int, 3> got = decoded(x, row);
                        const std::array<int, 3> want = {q.codes[0], q.codes[1], q.codes[2]};
                        if (got != want && ++mismatches <= 3)
                            ADD_FAILURE() << "(" << x << "," << row << "): " << got[0] << " " << got[1] << " "
                                          << got[2];
                    }
            EXPECT_EQ(mismatches, 0);
            pictures[method] = bytes;
            m_device->unbind();
            m_device->close();
        }
        EXPECT_EQ(pictures[0], pictures[1]) << format.description << ": the methods differ";
    }
}

// 'BGRA' is the read-back itself: every byte, alpha included, bottom row first.
TEST_F(BmdRun, BgraFramesCarryTheExactBytesBottomRowFirst)
{
    load({heldBoard(width, height)});
    m_device->setDataFormat(dataFormat("8 Bit RGBA"));
    start({"--method", "basic"});
    const ZolGLF::GLFBO* fbo = newFrame();
    for (int row = 0; row < height; ++row)
    {
        const float colour[4] = {float(row) / 255.0f, 1.0f, 0.5f, float(10 + row) / 255.0f};
        ZolTest::clearRect(fbo, 0, row, width, 1, colour);
    }
    preroll(fbo);
    ASSERT_TRUE(DeckLinkStandIn::stepPlayback(0, 1));
    const std::vector<DeckLinkStandIn::PlayedFrame> played = DeckLinkStandIn::playedFrames(0);
    ASSERT_EQ(played.size(), 1u);
    Bytes expected;
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x)
            expected.insert(expected.end(), {128, 255, uint8_t(row), uint8_t(10 + row)});
    EXPECT_EQ(played[0].bytes, expected);
}

TEST_F(BmdRun, PixelBufferTransferBeforeBindIsReported)
{
    load({heldBoard(width, height)});
    start();
    const ZolGLF::GLFBO* fbo = newFrame();
    m_device->unbind();
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    m_device->transfer(fbo);
    EXPECT_EQ(errors.text(), "ERROR: pboData is NULL!\n");
    EXPECT_EQ(callCount("IDeckLinkOutput::ScheduleVideoFrame(0,1000,50000)"), 1u);
}
