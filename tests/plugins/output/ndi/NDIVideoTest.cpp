// Frames read back from OpenGL and sent: orientation and bytes by data format,
// the one-frame delay of pixel-buffer read-back, stereo order, P216 planes as
// FFmpeg reads them.
#include "NDIGLFixture.h"

#include <ZolTest/FileBytes.h>
#include <ZolTest/TempDir.h>

#include <string>
#include <vector>

namespace {

using Codes = std::array<int, 4>;

// A picture as the receiver reads it, rows top first: `top` over `bottom`,
// in the byte order of the data format (0 RGBA, 1 BGRA).
std::vector<uint8_t> halves(Codes top, Codes bottom, size_t dataFormat)
{
    std::vector<uint8_t> picture;
    picture.reserve(frameWidth * frameHeight * 4);
    for (size_t y = 0; y < frameHeight; ++y)
    {
        // Row 0 is the top of the picture, so the first half of the rows takes `top`.
        const Codes& c = y < frameHeight / 2 ? top : bottom;
        // Format 1 swaps red and blue: {200, 150, 100, 250} becomes the bytes 100, 150, 200, 250.
        const Codes bytes = dataFormat == 1 ? Codes{c[2], c[1], c[0], c[3]} : c;
        for (size_t x = 0; x < frameWidth; ++x)
            for (int b : bytes) picture.push_back(uint8_t(b));
    }
    return picture;
}

// Fixed to data format 0, so the expected bytes are in RGBA order and suit only tests that send in
// that format.
std::vector<uint8_t> uniform(Codes c) { return halves(c, c, 0); }

// Keeps the order of sending and leaves out records that are not video, so an index here is a
// video frame's position.
std::vector<std::vector<uint8_t>> sentPictures()
{
    std::vector<std::vector<uint8_t>> pictures;
    for (const NDIRecord::Sent& sent : NDIRecord::record().sent)
        if (sent.isVideo) pictures.push_back(sent.video.picture);
    return pictures;
}

// The four codes of a half all differ and the halves share none, so a swapped channel or a flipped
// picture changes the bytes.
const Codes topCodes = {200, 150, 100, 250};
const Codes bottomCodes = {10, 20, 30, 40};

} // namespace

TEST_F(NDIGLTest, PicturesArriveUprightWithExactBytes)
{
    struct Case
    {
        size_t dataFormat;
        const char* method;
        uint32_t fourCC;
    };
    const std::vector<Case> cases = {
        {0, "basic", NDIlib_FourCC_video_type_RGBA},
        {1, "basic", NDIlib_FourCC_video_type_BGRA},
        {0, "ipbo", NDIlib_FourCC_video_type_RGBA},
        {1, "ipbo", NDIlib_FourCC_video_type_BGRA},
    };
    const ZolGLF::GLFBO* frame = newFrame();
    // OpenGL counts rows from the bottom, so y = 0 starts the lower half. The expected picture
    // lists the top first, which makes the comparison fail unless the rows are turned over on the
    // way.
    clearRect(frame, 0, 0, int(frameWidth), int(frameHeight / 2), bottomCodes);
    clearRect(frame, 0, int(frameHeight / 2), int(frameWidth), int(frameHeight / 2), topCodes);
    for (const Case& c : cases)
    {
        device->setDataFormat(c.dataFormat);
        open({"--method", c.method});
        bind();
        device->transfer(frame);
        device->transfer(frame); // the pixel-buffer method sends the first frame now
        device->unbind();
        device->close();
        // Two transfers give two sends with either method. For "basic" both hold the frame; for
        // "ipbo" the first send precedes any finished read-back, so only the second is compared.
        const NDIRecord::Record record = NDIRecord::record();
        ASSERT_EQ(record.sent.size(), 2u);
        const NDIRecord::Video& video = record.sent[1].video;
        EXPECT_EQ(video.fourCC, c.fourCC);
        EXPECT_EQ(video.xres, int(frameWidth));
        EXPECT_EQ(video.yres, int(frameHeight));
        // 24000/1001 is about 23.976 frames per second.
        EXPECT_EQ(video.rateN, 24000);
        EXPECT_EQ(video.rateD, 1001);
        EXPECT_EQ(video.frameFormat, NDIlib_frame_format_type_progressive);
        EXPECT_EQ(video.timecode, NDIlib_send_timecode_synthesize);
        EXPECT_TRUE(video.picture == halves(topCodes, bottomCodes, c.dataFormat)) << c.method << " " << c.dataFormat;
        // Without this the next case would find four sends instead of two.
        NDIRecord::clear();
    }
}

// Pixel buffers send each frame one transfer late; with stereo pairs they read
// the right eye first, so the eyes still go out left, right.
TEST_F(NDIGLTest, FramesGoOutInOrderByMethod)
{
    // No code occurs in two frames, so the bytes of a sent picture identify its frame.
    const Codes a = {1, 2, 3, 4}, b = {5, 6, 7, 8}, c = {9, 10, 11, 12}, d = {13, 14, 15, 16};
    std::vector<const ZolGLF::GLFBO*> frames;
    for (const Codes& codes : {a, b, c, d})
    {
        frames.push_back(newFrame());
        clearRect(frames.back(), 0, 0, int(frameWidth), int(frameHeight), codes);
    }
    // What the pixel-buffer method sends at its first transfer, when no earlier frame has been
    // read back.
    const std::vector<uint8_t> zero(frameWidth * frameHeight * 4, 0);
    struct Case
    {
        const char* method;
        bool stereo; // frames as pairs (a, b) and (c, d), left first
        std::vector<std::vector<uint8_t>> sent;
    };
    // With "ipbo" the last frame read is never sent: in mono a, b, c, d are read and zero, a, b, c
    // go out. In stereo the reads are b, a, d, c, so zero, b, a, d go out: even positions hold
    // left eyes (a third), odd ones right eyes (b second, d fourth).
    const std::vector<Case> cases = {
        {"ipbo", false, {zero, uniform(a), uniform(b), uniform(c)}},
        {"basic", false, {uniform(a), uniform(b), uniform(c), uniform(d)}},
        {"ipbo", true, {zero, uniform(b), uniform(a), uniform(d)}},
        {"basic", true, {uniform(a), uniform(b), uniform(c), uniform(d)}},
    };
    for (const Case& cs : cases)
    {
        open({"--method", cs.method, "--ring-buffer-size", "2"});
        if (cs.stereo)
        {
            device->bind2(nullptr, nullptr);
            device->transfer2(frames[0], frames[1]);
            device->transfer2(frames[2], frames[3]);
        }
        else
        {
            bind();
            for (const ZolGLF::GLFBO* frame : frames) device->transfer(frame);
        }
        // A stereo pair counts as one frame, so two calls of transfer2 give 2 while four of
        // transfer give 4.
        EXPECT_EQ(device->nextFrame(), cs.stereo ? 2u : 4u);
        device->unbind();
        device->close();
        // Comparing inside EXPECT_TRUE keeps the picture bytes out of the failure message; the
        // method and mode name the case instead.
        EXPECT_TRUE(sentPictures() == cs.sent) << cs.method << (cs.stereo ? " stereo" : "");
        NDIRecord::clear();
    }
}

// Leaves out bind() on purpose: the transfer must report the missing buffer on standard error and
// still send once.
TEST_F(NDIGLTest, PixelBufferTransferBeforeBindIsReported)
{
    const ZolGLF::GLFBO* frame = newFrame();
    open();
    {
        // The capture lives in its own block, so standard error is back in place before the device
        // closes.
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        device->transfer(frame);
        EXPECT_NE(errors.text().find("ERROR: pboData is NULL!\n"), std::string::npos);
    }
    device->close();
    EXPECT_EQ(sentPictures().size(), 1u); // the send buffer as opened
}

// Opens the same device again after a close, to show that closing gives up the sender and that a
// second cycle works like the first.
TEST_F(NDIGLTest, TwoFullCyclesLeaveNoSender)
{
    const ZolGLF::GLFBO* frame = newFrame();
    for (int cycle = 0; cycle < 2; ++cycle)
    {
        open();
        bind();
        device->transfer(frame);
        device->transfer(frame);
        device->unbind();
        device->close();
        // Checked within the loop, so a sender left by the first cycle is seen before the second
        // one opens.
        EXPECT_EQ(NDIRecord::record().liveSenders, 0);
    }
    // The record is not cleared between cycles: two transfers in each of two cycles make four.
    EXPECT_EQ(sentPictures().size(), 4u);
}

// Y'CbCr 10-bit codes in quadrants, read back as RGB10_A2 and sent as P216.
TEST_F(NDIGLTest, P216PlanesAsFfmpegReadsThem)
{
    struct Quadrant
    {
        int x, y; // GL pixel origin (y from the bottom)
        Codes codes; // Y', Cb, Cr, alpha (unused)
    };
    const int w = int(frameWidth), h = int(frameHeight);
    // Cb and Cr differ in three of the quadrants, so exchanged chroma planes would show. Each
    // quadrant has its own luma code, so misplaced quadrants would too.
    const std::vector<Quadrant> quadrants = {
        {0, h / 2, {940, 64, 960, 3}},          // top left
        {w / 2, h / 2, {64, 512, 512, 3}},      // top right
        {0, 0, {500, 1000, 20, 3}},             // bottom left
        {w / 2, 0, {1019, 4, 700, 3}},          // bottom right
    };
    const ZolGLF::GLFBO* frame = newFrame(GL_RGB10_A2);
    for (const Quadrant& q : quadrants) clearRect(frame, q.x, q.y, w / 2, h / 2, q.codes, 1023.0f);

    for (const char* method : {"ipbo", "basic"})
    {
        // Format 2 is the one that must arrive as P216, for both read-back methods.
        device->setDataFormat(2);
        open({"--method", method});
        bind();
        device->transfer(frame);
        device->transfer(frame);
        device->unbind();
        device->close();
        const NDIRecord::Record record = NDIRecord::record();
        ASSERT_EQ(record.sent.size(), 2u);
        const NDIRecord::Video& video = record.sent[1].video;
        EXPECT_EQ(video.fourCC, uint32_t(NDIlib_FourCC_video_type_P216));

        const ZolTest::TempDir dir;
        ZolTest::writeFileBytes(dir.file("in.p216"), video.picture);
        // P216 holds a luma plane and then one plane of interleaved Cb and Cr. FFmpeg splits it
        // into three planes, so the layout is judged by a reader independent of the plug-in.
        const std::string command = "ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt p216le -s " +
                                    std::to_string(w) + "x" + std::to_string(h) + " -i " + dir.file("in.p216") +
                                    " -pix_fmt yuv422p16le -f rawvideo " + dir.file("out.raw");
        ASSERT_EQ(ZolTest::run(command), 0) << command;
        const std::vector<uint8_t> out = ZolTest::readFileBytes(dir.file("out.raw"));
        // In 4:2:2 there are w * h luma samples and as many chroma samples together, two bytes
        // each, hence four bytes per pixel.
        ASSERT_EQ(out.size(), size_t(w) * size_t(h) * 4);
        // Joins two bytes, low one first: 0x00 and 0xEB give 0xEB00, which is 60160.
        const auto sample = [&](size_t offset) { return int(out[offset]) | int(out[offset + 1]) << 8; };
        // Offsets in bytes: Cb follows w * h luma samples, and Cr follows the w / 2 by h samples
        // of Cb.
        const size_t uPlane = size_t(w) * size_t(h) * 2, vPlane = uPlane + size_t(w / 2) * size_t(h) * 2;
        // Counted and checked once per method, so a wrong plane gives one failure instead of one
        // for each sample.
        int mismatches = 0;
        for (const Quadrant& q : quadrants)
        {
            // The quadrant's rows as the receiver sees them, top first.
            const int top = h - q.y - h / 2;
            // A quadrant with q.y = h / 2 starts at row 0 and one with q.y = 0 at row h / 2, for
            // an even h.
            for (int y = top; y < top + h / 2; ++y)
                for (int x = q.x; x < q.x + w / 2; x += 2)
                {
                    // x moves in steps of two because two neighbouring luma samples share one Cb
                    // and one Cr.
                    const size_t row = size_t(y);
                    // The 10-bit code sits in the upper bits of the 16-bit sample, six places up:
                    // 940 * 64 = 60160.
                    mismatches += sample((row * size_t(w) + size_t(x)) * 2) != q.codes[0] * 64;
                    mismatches += sample((row * size_t(w) + size_t(x) + 1) * 2) != q.codes[0] * 64;
                    mismatches += sample(uPlane + (row * size_t(w / 2) + size_t(x / 2)) * 2) != q.codes[1] * 64;
                    mismatches += sample(vPlane + (row * size_t(w / 2) + size_t(x / 2)) * 2) != q.codes[2] * 64;
                }
        }
        EXPECT_EQ(mismatches, 0) << method;
        NDIRecord::clear();
    }
}
