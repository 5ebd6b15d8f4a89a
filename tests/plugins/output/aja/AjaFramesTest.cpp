// Frames from OpenGL to the board's play-out: each read-back method and data
// format, in order, with the rendered values (Y'CbCr decoded by FFmpeg).
#include "AjaFramePath.h"

#include <ZolTest/FileBytes.h>
#include <ZolTest/TempDir.h>

#include <cstring>

using namespace AjaTest;

namespace {

using Codes = std::array<int, 4>;

// How the bytes of a played frame are packed. This selects the check: the RGB layouts are compared
// directly, UYVY and V210 go through FFmpeg first.
enum Layout
{
    RGB8Bytes,
    RGBA8Bytes,
    RGB10Words,
    UYVY,
    V210
};

struct Case
{
    const char* video;
    const char* data;
    Layout layout;
};

// Selects between codes out of 1023 and codes out of 255, both for the expected colours and for
// the OpenGL format.
bool tenBit(Layout layout)
{
    return layout == RGB10Words || layout == V210;
}

// Frame k: most columns one colour, the last ones another: those of a row's
// last, partial group of six pixels (2 at 1280 wide, 4 at 4096).
int lastColumns(int width)
{
    return width % 6;
}

// The colour changes with k, so a lost, repeated or swapped frame fails the comparison. Frame 4 in
// ten bits is {480, 400, 560, 3}. For the Y'CbCr layouts the first three codes are compared as Y',
// Cb and Cr, without any colour conversion.
Codes mainCodes(size_t k, bool ten)
{
    const int i = int(k);
    return ten ? Codes{160 + 80 * i, 240 + 40 * i, 800 - 60 * i, 3} : Codes{40 + 20 * i, 60 + 10 * i, 200 - 15 * i, 255};
}

// Differs from mainCodes() in every colour component of the same frame, so a boundary that is off
// by a column shows up. Frame 4 in ten bits is {720, 200, 472, 3}.
Codes lastCodes(size_t k, bool ten)
{
    const int i = int(k);
    return ten ? Codes{880 - 40 * i, 120 + 20 * i, 360 + 28 * i, 3} : Codes{220 - 10 * i, 30 + 5 * i, 90 + 7 * i, 255};
}

// Decodes concatenated frames with FFmpeg into planar 4:2:2.
std::vector<uint8_t> decodeFrames(const std::vector<std::shared_ptr<const NTV2Script::BoardFrame>>& frames,
                                  const std::string& input, const std::string& pixelFormat)
{
    const ZolTest::TempDir dir;
    std::vector<uint8_t> bytes;
    // The frames follow each other without separators; FFmpeg cuts them apart by the size given in
    // the input options, so each must have its exact byte count.
    for (const auto& frame : frames) bytes.insert(bytes.end(), frame->video.begin(), frame->video.end());
    ZolTest::writeFileBytes(dir.file("in.raw"), bytes);
    const std::string command = "ffmpeg -v error -y " + input + " -i " + dir.file("in.raw") +
                                " -f rawvideo -pix_fmt " + pixelFormat + " " + dir.file("out.raw");
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(ZolTest::run(command), 0) << command;
    return ZolTest::readFileBytes(dir.file("out.raw"));
}

// Counts the samples of a plane row (`count` samples of `sampleBytes`) that differ
// from `main` before `split` and from `last` from `split` on.
size_t rowMismatches(const uint8_t* row, int count, int split, int sampleBytes, int main, int last)
{
    size_t wrong = 0;
    for (int x = 0; x < count; ++x)
    {
        int value = row[x * sampleBytes];
        // Ten-bit samples take two bytes with the low byte first, as in yuv422p10le.
        if (sampleBytes == 2) value |= row[x * sampleBytes + 1] << 8;
        wrong += value != (x < split ? main : last);
    }
    return wrong;
}

// Expects the Y' plane of each frame, then Cb, then Cr, both with half the width and the full
// height. Together the chroma planes are as large as the luma plane, hence twice lumaBytes for a
// frame: 1,843,200 bytes for 1280x720 in eight bits.
void checkPlanar422(const std::vector<uint8_t>& decoded, size_t frames, int width, int height, bool ten)
{
    const int sampleBytes = ten ? 2 : 1;
    const size_t lumaBytes = size_t(width) * size_t(height) * size_t(sampleBytes);
    const size_t frameBytes = lumaBytes * 2;
    ASSERT_EQ(decoded.size(), frames * frameBytes);
    for (size_t k = 0; k < frames; ++k)
    {
        SCOPED_TRACE("frame " + std::to_string(k));
        const Codes main = mainCodes(k, ten), last = lastCodes(k, ten);
        const uint8_t* frame = decoded.data() + k * frameBytes;
        const size_t chromaRow = size_t(width / 2) * size_t(sampleBytes);
        size_t wrong = 0;
        for (int y = 0; y < height; ++y)
        {
            // The split is even at both widths, 1278 of 1280 and 4092 of 4096, so it halves
            // exactly to 639 and 2046 and no chroma sample covers both colours.
            const int split = width - lastColumns(width);
            wrong += rowMismatches(frame + size_t(y) * size_t(width) * size_t(sampleBytes), width, split,
                                   sampleBytes, main[0], last[0]);
            wrong += rowMismatches(frame + lumaBytes + size_t(y) * chromaRow, width / 2, split / 2, sampleBytes,
                                   main[1], last[1]);
            // Cr starts after the luma plane and the Cb plane, which is half as large.
            wrong += rowMismatches(frame + lumaBytes * 3 / 2 + size_t(y) * chromaRow, width / 2, split / 2,
                                   sampleBytes, main[2], last[2]);
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// Compares the bytes as the board played them, without a decoder. The exact size check comes
// first, so the rows must follow each other without padding and the pixel loop stays inside the
// buffer.
void checkRGB(const std::vector<std::shared_ptr<const NTV2Script::BoardFrame>>& frames, Layout layout, int width,
              int height)
{
    const size_t pixelBytes = layout == RGB8Bytes ? 3 : 4;
    for (size_t k = 0; k < frames.size(); ++k)
    {
        SCOPED_TRACE("frame " + std::to_string(k));
        const std::vector<uint8_t>& video = frames[k]->video;
        ASSERT_EQ(video.size(), size_t(width) * size_t(height) * pixelBytes);
        const Codes main = mainCodes(k, layout == RGB10Words), last = lastCodes(k, layout == RGB10Words);
        size_t wrong = 0;
        for (size_t p = 0; p < size_t(width) * size_t(height); ++p)
        {
            // The remainder of p by the width is the column, which decides between the two
            // colours.
            const Codes& c = int(p % size_t(width)) < width - lastColumns(width) ? main : last;
            const uint8_t* pixel = video.data() + p * pixelBytes;
            if (layout == RGB10Words)
            {
                uint32_t word = 0;
                std::memcpy(&word, pixel, 4);
                // Red is in the low ten bits, green starts at bit 10 and blue at bit 20. The mask
                // drops the top two bits, so alpha is not compared.
                wrong += (word & 0x3FFFFFFF) != uint32_t(c[0] | c[1] << 10 | c[2] << 20);
            }
            else
            {
                for (size_t b = 0; b < pixelBytes; ++b) wrong += pixel[b] != c[b];
            }
        }
        EXPECT_EQ(wrong, 0u);
    }
}

// Renders and hands over `transfers` frames as a host that waits for each
// frame to reach the board, then lets the board play them all.
void sendFrames(FramePath& path, size_t transfers, bool late)
{
    // The codes follow the OpenGL format here, while the checks go by Layout; the test compares
    // the two at its end.
    const bool ten = path.internalFormat == GL_RGB10_A2;
    const float maxCode = ten ? 1023.0f : 255.0f;
    path.bind();
    for (size_t k = 0; k < transfers; ++k)
    {
        ZolGLF::GLFBO* frame = path.newFrame();
        FramePath::fillColumns(frame, 0, path.width, mainCodes(k, ten), maxCode);
        const int last = lastColumns(path.width);
        // Drawn after the full-width fill, because it overwrites the last columns of it.
        FramePath::fillColumns(frame, path.width - last, last, lastCodes(k, ten), maxCode);
        path.device->transfer(frame);
        // Nothing goes to the board before three frames are in (ring 4).
        const size_t completed = late ? k : k + 1;
        // With late read-back each call delivers the frame before it. At k = 2 the board must
        // therefore hold two frames, against three with the basic method; before that nothing is
        // waited for.
        const size_t taken = k + 1 >= 3 ? completed : 0;
        // Waiting here keeps the sender from running ahead of the board. A failure leaves only
        // this function, and the FramePath destructor then closes the device.
        ASSERT_TRUE(eventually([&] { return framesTaken() >= taken; })) << "frame " << k;
    }
    // The last frame handed over late is still pending when sending stops, so five transfers play
    // four frames.
    const size_t expected = late ? transfers - 1 : transfers;
    ASSERT_TRUE(eventually([&] { return playedFrames().size() >= expected; }));
    path.device->unbind();
}

} // namespace

// Runs both picture widths through the five layouts and three read-back methods, thirty
// combinations, each with a new device and context. The widths leave partial groups of different
// sizes at the end of a row.
TEST(AjaFrames, EveryMethodAndFormatPlaysTheRenderedFramesInOrder)
{
    const char* const video720 = "720p 60Hz";
    const char* const video4096 = "2160p (4096x2160) 4K DCI 24Hz";
    const std::vector<Case> cases = {
        {video720, "8 Bit 3G RGB", RGB8Bytes},
        {video720, "8 Bit 3G RGBA", RGBA8Bytes},
        {video720, "10 Bit 3G RGB", RGB10Words},
        {video720, "8 Bit YCrCb 4:2:2 (YUV-8)", UYVY},
        {video720, "10 Bit YCrCb 4:2:2 (YUV-10)", V210},
        {video4096, "8 Bit 3G RGB", RGB8Bytes},
        {video4096, "8 Bit 3G RGBA", RGBA8Bytes},
        {video4096, "10 Bit 3G RGB", RGB10Words},
        {video4096, "8 Bit YCrCb 4:2:2 (YUV-8)", UYVY},
        {video4096, "10 Bit YCrCb 4:2:2 (YUV-10)", V210},
    };
    // Makes the simulated boards play faster than real time; the setting is global, so it is put
    // back after the loop.
    NTV2Script::setClockSpeed(20.0);
    for (const Case& c : cases)
        for (const std::string method : {"basic", "ipbo", "ppbo"})
        {
            SCOPED_TRACE(std::string(c.video) + ", " + c.data + ", " + method);
            FramePath path(c.video, c.data, {"--method=" + method});
            ASSERT_TRUE(path.device->isOpen());
            // Either count gets past the three frames the board needs to start, also when the last
            // one stays pending.
            const size_t transfers = path.width > 2000 ? 4 : 5;
            sendFrames(path, transfers, method != "basic");
            const auto frames = playedFrames();
            ASSERT_EQ(frames.size(), method == "basic" ? transfers : transfers - 1);
            const std::string size = std::to_string(path.width) + "x" + std::to_string(path.height);
            if (c.layout == UYVY)
            {
                for (const auto& frame : frames) ASSERT_EQ(frame->video.size(), size_t(path.width * path.height * 2));
                checkPlanar422(decodeFrames(frames, "-f rawvideo -pix_fmt uyvy422 -s " + size, "yuv422p"),
                               frames.size(), path.width, path.height, false);
            }
            else if (c.layout == V210)
            {
                // 48 pixels in 128 bytes: 3456 bytes a row at 1280, 11008 at 4096.
                const size_t row = size_t((path.width + 47) / 48) * 128;
                // Checked before decoding, since a wrong row length would shift all later rows and
                // frames.
                for (const auto& frame : frames) ASSERT_EQ(frame->video.size(), row * size_t(path.height));
                checkPlanar422(decodeFrames(frames, "-f v210 -s " + size, "yuv422p10le"), frames.size(), path.width,
                               path.height, true);
            }
            else
            {
                checkRGB(frames, c.layout, path.width, path.height);
            }
            // Ties the two choices of bit depth together: sendFrames() goes by the OpenGL format,
            // the checks by the layout.
            EXPECT_TRUE(tenBit(c.layout) == (path.internalFormat == GL_RGB10_A2));
        }
    NTV2Script::setClockSpeed(1.0);
}
