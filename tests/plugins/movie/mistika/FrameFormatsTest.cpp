// Frames in every storage format, from files of both byte orders, against the
// pixels mistika_movie.py computes; the header's attributes and identifiers.
#include "MistikaFixture.h"

#include <ZolTest/AttributeText.h>
#include <ZolTest/CapturedOutput.h>

#include <cstdint>

namespace {

// A storage format asked for through MOVIEMISTIKA_ARGS, and the layout the frame must then have.
struct FormatCase
{
    const char* option; // the --format value
    const char* layout; // what it reads as
};

// The empty value and YUV are not storage formats the reader offers, so both read as the default,
// RGB8_PLANAR.
const FormatCase formatCases[] = {
    {"RGB8", "RGB8"},         {"RGBA8", "RGBA8"},
    {"RGB8_PLANAR", "RGB8_PLANAR"}, {"RGB10_A2", "RGB10_A2"},
    {"RGB16", "RGB16"},       {"RGBA16", "RGBA16"},
    {"RGB16_PLANAR", "RGB16_PLANAR"}, {"", "RGB8_PLANAR"},
    {"YUV", "RGB8_PLANAR"},
};

// Quoted so that the empty option stays visible in a failure message.
void PrintTo(const FormatCase& c, std::ostream* out) { *out << '"' << c.option << '"'; }

class MistikaFormats : public MistikaFixture,
                       public ::testing::WithParamInterface<std::tuple<FormatCase, const char*>>
{
};

// These must agree with the width=7 height=3 written out in the movie keys below, since
// expectedPixels is given these constants. The odd width makes row lengths that are not a multiple
// of 4 in the 8-bit RGB layouts, 21 bytes for example.
const int width = 7, height = 3;

} // namespace

TEST_P(MistikaFormats, ReadTheFramesPixels)
{
    const FormatCase& c = std::get<0>(GetParam());
    const std::string order = std::get<1>(GetParam());
    // The format is chosen when the plug-in loads, so this must come before open(), which would
    // otherwise load it with the variable unset.
    load(("--format " + std::string(c.option)).c_str());
    const auto reader = open(movie("m.js", "tc=1001 frames=3 width=7 height=3 order=" + order));

    // Capturing starts after the load, so only what reading a frame prints is tested here.
    ZolTest::CapturedOutput output;
    const auto fb = frame(*reader, 1002);
    EXPECT_EQ(output.text(), "");
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(fb->width(), width);
    EXPECT_EQ(fb->height(), height);
    EXPECT_EQ(fb->orientation(), ZolFB::FrameBuffer::TOPLEFT);
    // Frame 1002 of a movie starting at 1001 has index 1.
    EXPECT_EQ(pixelBytes(*fb), expectedPixels(c.layout, width, height, 1, file("")));
    if (std::string(c.layout) == "RGB10_A2")
    {
        // The block read, handed over whole: page-aligned and the buffer's own.
        EXPECT_EQ(fb->dataType(), ZolFB::FrameBuffer::PACKED_R10_G10_B10_X2);
        EXPECT_TRUE(fb->ownsPixels());
        // The file's pixels need no conversion for this layout, so a read buffer can become the
        // frame buffer. The frame must own it, as it outlives the read.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(fb->pixels()) % 4096, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, MistikaFormats,
                         ::testing::Combine(::testing::ValuesIn(formatCases), ::testing::Values("little", "big")));

// 10 s at 25 frames a second starts the movie at 250, so 251 is its second frame.
TEST_F(MistikaFixture, FramesCarryTheHeaderAttributesAndTheirIdentifier)
{
    const std::string path = movie("m.js", "tc=00:00:10:00 rate=25 version=7 interlacing=2 tape=A001C003 order=big");
    const auto reader = open(path);
    const auto fb = frame(*reader, 251);
    // The null value stands for the movie's path, which is only known at run time.
    const std::pair<const char*, const char*> attributes[] = {
        {"Mistika/Version", "7"},   {"Mistika/Frames", "3"},          {"Mistika/Packing", "RGB10"},
        {"Mistika/Rate", "25"},     {"Mistika/Interlacing", "2"},     {"Mistika/TC", "00:00:10:00"},
        {"Mistika/Tape", "A001C003"}, {"File", nullptr}};
    for (const auto& a : attributes)
        EXPECT_EQ(ZolTest::attributeText(*fb, a.first), a.second ? a.second : path) << a.first;
    EXPECT_EQ(fb->identifier(), "251:" + path);
}

// Both the pixels and the identifier must follow the clamped number: 1004 is past the end, so it
// gives index 2 under the name of 1003.
TEST_F(MistikaFixture, FramesOutsideTheMovieReadTheNearestOne)
{
    load("--format RGB16");
    const auto reader = open(movie("m.js", "tc=1001 frames=3 width=7 height=3"));
    const std::tuple<int, int, std::string> cases[] = {{990, 0, "1001:"}, {1004, 2, "1003:"}, {1003, 2, "1003:"}};
    for (const auto& [asked, index, id] : cases)
    {
        const auto fb = frame(*reader, asked);
        EXPECT_EQ(pixelBytes(*fb), expectedPixels("RGB16", width, height, index, file(""))) << asked;
        EXPECT_EQ(fb->identifier(), id + file("m.js")) << asked;
    }
}

// The caller's first buffer is reshaped from 2 x 2 floats to the movie's 4-wide bytes, and the
// vector shrinks to that one entry.
TEST_F(MistikaFixture, ReusesTheCallersFirstBufferAndKeepsOnlyIt)
{
    const auto reader = open(movie("m.js"));
    auto* first = new ZolFB::FrameBuffer(2, 2, 1, ZolFB::FrameBuffer::FLOAT);
    // Owned here throughout: the reader must drop it from the vector without deleting it, or it
    // would be freed twice.
    const std::unique_ptr<ZolFB::FrameBuffer> second(new ZolFB::FrameBuffer);
    ZolMovie::Movie::FrameBufferVector buffers{first, second.get()};
    ZolMovie::Movie::ReadRequest request;
    request.frame = 2;
    reader->imagesAtFrame(request, buffers);
    ASSERT_EQ(buffers.size(), 1u);
    // Takes back the buffer that the vector only held as a raw pointer.
    const std::unique_ptr<ZolFB::FrameBuffer> read(buffers.front());
    EXPECT_EQ(read.get(), first);
    EXPECT_EQ(read->width(), 4);
    EXPECT_EQ(read->dataType(), ZolFB::FrameBuffer::UCHAR);
}
