// Images piped into standard input become the frames of a movie as they arrive.
#include "StdinMovieFixture.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/HeapInUse.h>
#include <ZolTest/MessageOf.h>
#include <ZolMovie/Exception.h>
#include <ZolMovie/MovieInfo.h>
#include <algorithm>
#include <chrono>
#include <cstddef>
#include <thread>

using ZolTest::heapInUse;
using ZolTest::messageOf;
using ZolTest::stdinFrame;

namespace {

// Writes `bytes` in four pieces with pauses, as a slow producer does.
void sendSlowly(ZolTest::PipedStdin& input, const std::string& bytes)
{
    // Adding 1 keeps the step above zero and the number of pieces at four or fewer: 100 bytes go
    // as 26, 26, 26 and 22.
    const std::size_t piece = bytes.size() / 4 + 1;
    for (std::size_t at = 0; at < bytes.size(); at += piece)
    {
        input.write(bytes.substr(at, piece));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

} // namespace

TEST_F(StdinMovieFixture, PluginObject)
{
    EXPECT_EQ(io().identifier(), "MovieStdinFB");
    EXPECT_EQ(io().sortKey(), "z");
    EXPECT_EQ(io().about(), "Plimb Stdin Image I/O");
    ASSERT_EQ(io().movieTypes().size(), 1u);
    EXPECT_EQ(io().movieTypes()[0].extension, "stdinfb");
    EXPECT_EQ(io().movieTypes()[0].capabilities, 5u);
    EXPECT_EQ(io().movieWriter(), nullptr);

    ZolMovie::MovieInfo info;
    // The 3 is a marker: an accepted name must leave the info as it was.
    info.width = 3;
    EXPECT_EQ(messageOf<ZolMovie::IOException>([&] { io().getMovieInfo("a/dpx.mov", info); }),
              "Not a stdinfb: a/dpx.mov");
    // Nothing has been sent, so this also shows that the name alone is judged and no input is
    // needed.
    EXPECT_EQ(messageOf<ZolMovie::IOException>([&] { io().getMovieInfo("dpx,start=3.stdinfb", info); }),
              ZolTest::noException);
    EXPECT_EQ(info.width, 3);
}

TEST_F(StdinMovieFixture, OpenRefusesWhatItCannotRead)
{
    // A wrong ending, which includes one in capitals, is reported with the whole name. With the
    // right ending the folder and the ending are cut off first, so "/in/,,.stdinfb" is reported as
    // ",,".
    const struct { std::string name, message; } cases[] = {
        {"nosuchformat.stdinfb", "StdFB: Unknown file type \"nosuchformat\"\n"},
        {"dir/exr,start=1,end=3.mov", "StdFB: Unknown file type \"dir/exr,start=1,end=3.mov\"\n"},
        {"dpx.STDINFB", "StdFB: Unknown file type \"dpx.STDINFB\"\n"},
        {"/in/,,.stdinfb", "StdFB: Badly formed filename \",,\"\n"},
        {".stdinfb", "StdFB: Badly formed filename \"\"\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(messageOf<ZolExc::Exception>([&] { open(c.name); }), c.message) << c.name;
}

TEST_F(StdinMovieFixture, FramesArriveInOrderAndReplaceThePlaceholder)
{
    const std::vector<std::string> files = makeDpxFrames(3);
    ZolMovie::MovieReader& reader = open("/some/dir/dpx,start=5,end=7,fps=24.stdinfb");
    const ZolMovie::MovieInfo& info = reader.info();
    // The reader reports 720 x 486 before any frame has come in, although the frames sent below
    // are 64 x 48. Start and end come from the name.
    EXPECT_EQ(std::vector<int>({info.width, info.height, info.uncropWidth, info.uncropHeight, info.start, info.end,
                                info.inc}),
              std::vector<int>({720, 486, 720, 486, 5, 7, 1}));
    EXPECT_FLOAT_EQ(info.fps, 24.0f);
    EXPECT_FALSE(info.audio);
    EXPECT_EQ(info.audioSampleRate, 48000.0);
    // The folder and the ending are gone, but the items stay; this text is also the front part of
    // each identifier below.
    EXPECT_EQ(reader.filename(), "dpx,start=5,end=7,fps=24");

    // One frame is sent and no more, so frame 6 has to be a placeholder in the next step.
    input->write(stdinFrame(fileBytes(files[0])));
    EXPECT_EQ(arrived(5).identifier(), "dpx,start=5,end=7,fps=24:5");

    ZolFB::FrameBuffer& waiting = picture(6);
    // The mark shows whether a second request for a missing frame touches a buffer that is already
    // a placeholder; it must survive.
    waiting.setIdentifier("kept");
    picture(6);
    EXPECT_EQ(std::vector<int>({waiting.width(), waiting.height(), waiting.numChannels(), waiting.dataType()}),
              std::vector<int>({2, 2, 4, ZolFB::FrameBuffer::UCHAR}));
    // 2 x 2 pixels of 4 one-byte channels make 16 bytes, all zero.
    EXPECT_EQ(pixelBytes(waiting), std::string(16, '\0'));
    EXPECT_TRUE(waiting.attributeValue<bool>("RequestedFrameLoading"));
    EXPECT_EQ(waiting.identifier(), "kept");

    // The frame goes out in pieces while this thread keeps asking, so a partly received frame must
    // never be taken for a picture. The thread uses locals by reference and is therefore joined
    // before the test goes on.
    std::thread producer([&] { sendSlowly(*input, stdinFrame(fileBytes(files[1]))); });
    ZolFB::FrameBuffer& six = arrived(6);
    producer.join();
    const auto expected = readDirectly(files[1]);
    EXPECT_EQ(std::vector<int>({six.width(), six.height(), six.numChannels(), six.dataType()}),
              std::vector<int>({expected->width(), expected->height(), expected->numChannels(),
                                expected->dataType()}));
    EXPECT_TRUE(pixelBytes(six) == pixelBytes(*expected));
    // The test pictures differ, so this rules out frame 5 being handed out again for frame 6.
    EXPECT_FALSE(pixelBytes(six) == pixelBytes(*readDirectly(files[0])));
    EXPECT_EQ(six.identifier(), "dpx,start=5,end=7,fps=24:6");
    // The output buffer held the placeholder before, and its marker must not remain on the real
    // picture.
    EXPECT_FALSE(six.hasAttribute("RequestedFrameLoading"));
    // The picture shares the pixels in the reader's cache, which is why the fixture deletes
    // pictures before the reader.
    EXPECT_FALSE(six.ownsPixels());

    // Frames outside the range have no slot: they stay placeholders.
    EXPECT_TRUE(isPlaceholder(picture(4)));
    EXPECT_TRUE(isPlaceholder(picture(8)));

    std::vector<std::string> ids{"a", "b", "c"};
    ZolMovie::Movie::ReadRequest request;
    // Identifiers are made for frames outside the range too, and the three old entries are
    // replaced by one.
    request.frame = -3;
    reader.identifiersAtFrame(request, ids);
    EXPECT_EQ(ids, std::vector<std::string>{"dpx,start=5,end=7,fps=24:-3"});
}

TEST_F(StdinMovieFixture, WholeInputIsTheOneFrame)
{
    const std::vector<std::string> files = makeDpxFrames(1);
    open("dpx.stdinfb");
    // The bytes are sent without the stdinFrame() wrapper and the name gives no range, so the end
    // of the input is what completes the frame. It becomes frame 1.
    input->write(fileBytes(files[0]));
    input->close();
    ZolFB::FrameBuffer& one = arrived(1);
    EXPECT_EQ(one.identifier(), "dpx:1");
    EXPECT_TRUE(pixelBytes(one) == pixelBytes(*readDirectly(files[0])));
}

TEST_F(StdinMovieFixture, CorruptFrameStaysAPlaceholderAndLaterFramesArrive)
{
    const std::vector<std::string> files = makeDpxFrames(2);
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    open("dpx,start=1,end=3.stdinfb");
    // The bad frame is well wrapped but is not an image, so the reader can still find where the
    // next one begins.
    input->write(stdinFrame(fileBytes(files[0])) + stdinFrame("not a dpx image at all") +
                 stdinFrame(fileBytes(files[1])));
    // Waiting for frame 3 first makes the check on frame 2 meaningful: frames are read in order,
    // so frame 2 has already been tried and is not merely late.
    EXPECT_TRUE(pixelBytes(arrived(3)) == pixelBytes(*readDirectly(files[1])));
    EXPECT_TRUE(isPlaceholder(picture(2)));
    EXPECT_FALSE(isPlaceholder(picture(1)));
    // The reader is closed before the text is taken, so that nothing more can be written to it.
    closeReader();
    const std::string text = errors.text();
    // rfind with position 0 tests for a prefix. Together with the count of one line end below, it
    // means a single message for the single bad frame.
    EXPECT_EQ(text.rfind("ERROR: StdinFB: ", 0), 0u) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

TEST_F(StdinMovieFixture, PlanarFramesShareEveryPlane)
{
    open("planes,end=2.stdinfb");
    // The second frame has a seventh byte, 42, which the planar format turns into "Progress" and
    // which then appears at the end of the identifier.
    input->write(stdinFrame("rrggbb") + stdinFrame(std::string("RRGGBB") + char(42)));
    ZolFB::FrameBuffer& first = arrived(1);
    ASSERT_EQ(first.numPlanes(), 3);
    // These checks have to come before frame 2 is asked for, because that request reuses the
    // buffer behind `first`.
    EXPECT_EQ(pixelBytes(first) + pixelBytes(*first.nextPlane()) + pixelBytes(*first.nextPlane()->nextPlane()),
              "rrggbb");
    EXPECT_EQ(first.nextPlane()->channelName(0), "G");
    EXPECT_EQ(first.identifier(), "planes,end=2:1");
    // The same output buffer, reused: its planes now share the second frame's pixels.
    ZolFB::FrameBuffer& second = arrived(2);
    ASSERT_EQ(second.numPlanes(), 3);
    EXPECT_EQ(pixelBytes(*second.nextPlane()->nextPlane()), "BB");
    EXPECT_EQ(second.identifier(), "planes,end=2:2:42");
    EXPECT_EQ(second.attributeValue<int>("Progress"), 42);
}

TEST_F(StdinMovieFixture, BadItemsAreReportedAndTheOpenGoesOn)
{
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    // Three items are refused: "start" has no value, 9999999999 does not fit a 32-bit int, and
    // "2=3" has a second equals sign. The valid start=3 between them still counts.
    const ZolMovie::MovieInfo& info = open("dpx,start,start=3,end=9999999999,fps=2=3.stdinfb").info();
    EXPECT_EQ(errors.text(), "ERROR: bad stdfb item: start\nERROR: bad stdfb item: end\n"
                             "ERROR: bad stdfb item: fps\n");
    EXPECT_EQ(info.start, 3);
    EXPECT_EQ(info.end, 1); // the refused end keeps the default
    EXPECT_FLOAT_EQ(info.fps, 24.0f);
}

TEST_F(StdinMovieFixture, WideOrEmptyRangesCostNothingUpFront)
{
    const std::size_t before = heapInUse();
    const ZolMovie::MovieInfo& wide = open("planes,end=2000000000.stdinfb").info();
    EXPECT_EQ(wide.end, 2000000000);
    // The limit is 1 MiB for two billion frames, so even one byte reserved per frame would break
    // it.
    EXPECT_LT(heapInUse(), before + (1u << 20));
    input->write(stdinFrame("abcdef"));
    EXPECT_FALSE(isPlaceholder(arrived(1)));
    // The last frame is within the range but has not arrived, so asking for it must give the
    // placeholder.
    EXPECT_TRUE(isPlaceholder(picture(2000000000)));

    // An end before the start gives no frames; nothing is read.
    open("planes,start=10,end=3.stdinfb");
    input->write(stdinFrame("ghijkl"));
    // The pause gives a reader that wrongly took the input time to show a frame.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Both ends of the reversed range and the largest int are asked for; none of them may reach a
    // slot.
    for (int frame : {3, 10, 2147483647})
        EXPECT_TRUE(isPlaceholder(picture(frame))) << frame;
}

TEST_F(StdinMovieFixture, DeletingTheReaderReturnsWhileTheProducerStalls)
{
    // The rows leave the reader waiting at different points: before any input, inside a frame that
    // promises 1000 bytes, and inside the second frame, with 2 of its 6 bytes sent.
    const struct { std::string label, sent; } cases[] = {
        {"nothing sent", ""},
        {"mid-frame", "FRAME 1000\nonly part of it"},
        {"after a frame", stdinFrame("abcdef") + "FRAME 6\nab"},
    };
    for (const auto& c : cases)
    {
        input.reset(); // the earlier pipe gives standard input back first
        // Resetting straight to a new pipe would build it while the old one still held standard
        // input, hence the two steps.
        input.reset(new ZolTest::PipedStdin);
        open("planes,end=5.stdinfb");
        input->write(c.sent);
        // The pause lets the reader take what was sent and start waiting before it is deleted.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto asked = std::chrono::steady_clock::now();
        // The pipe is still open and no more bytes come, so closing has to interrupt the wait and
        // cannot rely on the end of the input.
        closeReader();
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(1)) << c.label;
    }
}

TEST_F(StdinMovieFixture, ReadingStopsWhenTheInputEnds)
{
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    // The huge range matters: a reader that went on trying after the end of the input would report
    // an error for frame after frame.
    open("planes,end=2000000000.stdinfb");
    input->write(stdinFrame("abcdef"));
    input->close();
    EXPECT_FALSE(isPlaceholder(arrived(1)));
    // The time is there for repeated errors to pile up; the exact comparison at the end allows one
    // line.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_TRUE(isPlaceholder(picture(2)));
    closeReader();
    EXPECT_EQ(errors.text(), "ERROR: StdinFB: FileStream: no more frames on standard input\n");
}
