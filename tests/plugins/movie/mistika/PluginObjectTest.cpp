// The plug-in object: its one container, its about text, no writer, no
// description without a reader, and the storage format from MOVIEMISTIKA_ARGS.
#include "MistikaFixture.h"

#include <ZolMovie/Exception.h>
#include <ZolMovie/MovieWriter.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/MessageOf.h>

TEST_F(MistikaFixture, RegistersJsMoviesForReadingOnly)
{
    EXPECT_EQ(io().identifier(), "MovieMistika");
    EXPECT_EQ(io().sortKey(), "v1");
    ASSERT_EQ(io().movieTypes().size(), 1u);
    const ZolMovie::MovieIO::MovieTypeInfo& type = io().movieTypes().front();
    EXPECT_EQ(type.extension, "js");
    EXPECT_EQ(type.description, "Mistika Movie");
    // Compared as a whole number, so any capability added or dropped fails here.
    EXPECT_EQ(type.capabilities, 5u);
    EXPECT_TRUE(type.videoCodecs.empty());
    EXPECT_TRUE(type.audioCodecs.empty());
    EXPECT_TRUE(type.encodeParameters.empty());
    EXPECT_TRUE(type.decodeParameters.empty());
    EXPECT_EQ(io().about(), "Mistika Movie");
    // A null writer is the answer for a format that can only be read.
    EXPECT_EQ(io().movieWriter(), nullptr);
}

// The file exists and is readable, yet asking the plug-in object itself must throw; the
// description comes from an opened reader.
TEST_F(MistikaFixture, DescribesMoviesOnlyThroughAReader)
{
    const std::string path = movie("a.js");
    ZolMovie::MovieInfo info;
    EXPECT_EQ(ZolTest::messageOf<ZolMovie::IOException>([&] { io().getMovieInfo(path, info); }),
              "Unknown usage: " + path);
    const auto reader = open(path);
    EXPECT_TRUE(reader->hasVideo());
    EXPECT_FALSE(reader->hasAudio());
}

namespace {

// An option text, the buffer layout it must lead to, and whether loading must print errors.
struct OptionCase
{
    const char* value; // null: the variable is unset
    int planes;
    int channels;
    ZolFB::FrameBuffer::DataType type;
    bool errorLines;
};

// Three planes of one 8-bit channel are the default. A format name that is unknown or in lower
// case keeps it silently, while a missing value or an unknown option keeps it and prints errors.
// Words split at single spaces, so "--format " has an empty word as its value and passes quietly,
// but "--format" alone has none.
const OptionCase optionCases[] = {
    {nullptr, 3, 1, ZolFB::FrameBuffer::UCHAR, false},
    {"--format RGB16", 1, 3, ZolFB::FrameBuffer::USHORT, false},
    {"--format=RGBA8", 1, 4, ZolFB::FrameBuffer::UCHAR, false},
    {"--format ", 3, 1, ZolFB::FrameBuffer::UCHAR, false},
    {"--format=", 3, 1, ZolFB::FrameBuffer::UCHAR, true},
    {"--format RGB10", 3, 1, ZolFB::FrameBuffer::UCHAR, false},
    {"--format A2_BGR10", 3, 1, ZolFB::FrameBuffer::UCHAR, false},
    {"--format rgb16", 3, 1, ZolFB::FrameBuffer::UCHAR, false},
    {"--format", 3, 1, ZolFB::FrameBuffer::UCHAR, true},
    {"--format  RGB16", 3, 1, ZolFB::FrameBuffer::UCHAR, false}, // the empty word is the value
    {"--speed 2", 3, 1, ZolFB::FrameBuffer::UCHAR, true},
};

// The null value needs its own text, since streaming a null char pointer is undefined.
void PrintTo(const OptionCase& c, std::ostream* out) { *out << (c.value ? c.value : "<unset>"); }

class MistikaOptions : public MistikaFixture, public ::testing::WithParamInterface<OptionCase>
{
};

} // namespace

TEST_P(MistikaOptions, ChooseTheStorageFormatOrKeepTheDefault)
{
    const OptionCase& c = GetParam();
    // Must exist before the load, because the option errors are printed while the plug-in loads.
    ZolTest::CapturedOutput output;
    load(c.value);
    const std::string printed = output.text();
    if (c.errorLines)
    {
        // The search is held to position 0, so this tests that the output begins with the text.
        EXPECT_EQ(printed.rfind("ERROR: MOVIEMISTIKA_ARGS: ", 0), 0u) << printed;
        // Builds a string from the value, so a case with errorLines set must not have a null one.
        EXPECT_NE(printed.find("\nERROR: MOVIEMISTIKA_ARGS = \"" + std::string(c.value) + "\"\n"),
                  std::string::npos)
            << printed;
    }
    else
        EXPECT_EQ(printed, "");

    // Even after an option error the plug-in must still read movies, in the default format.
    const auto reader = open(movie("a.js"));
    const auto fb = frame(*reader, 1);
    EXPECT_EQ(fb->numPlanes(), c.planes);
    EXPECT_EQ(fb->numChannels(), c.channels);
    EXPECT_EQ(fb->dataType(), c.type);
}

INSTANTIATE_TEST_SUITE_P(Values, MistikaOptions, ::testing::ValuesIn(optionCases));
