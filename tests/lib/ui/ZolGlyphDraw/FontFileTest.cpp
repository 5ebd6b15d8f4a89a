// Fonts from files and from memory, and what happens when a file is missing
// or is not a font.
#include "FaceOpenings.h"
#include "TextTarget.h"

#include <ZolTest/CapturedOutput.h>
#include <ZolTest/TempDir.h>

#include <fstream>
#include <iterator>

namespace {

using ZolGlyphDraw::GlyphDraw;
using ZolTest::CapturedOutput;
using FontFiles = TextTarget;

// A file that cannot be opened gives an empty vector, not an error, so callers have to check for
// that.
std::vector<unsigned char> fileBytes(const char* path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST_F(FontFiles, AnotherFontChangesTheBounds)
{
    const GlyphDraw::Box builtIn = GlyphDraw::bounds("iii");
    GlyphDraw::init(dejaVuSansMono);
    EXPECT_NE(GlyphDraw::bounds("iii"), builtIn);
    EXPECT_GT(GlyphDraw::bounds("iii").max.x, builtIn.max.x) << "monospaced i is wider";
}

TEST_F(FontFiles, AFontAlreadyLoadedIsNotLoadedAgain)
{
    GlyphDraw::init(dejaVuSansMono);
    const size_t before = faceOpeningCount();
    CapturedOutput err(CapturedOutput::StandardError);
    // The same file spelled another way, with ".." and a double slash. It must be recognised as
    // the loaded font, so comparing the paths as plain text would not be enough.
    GlyphDraw::init("/usr/share/fonts/truetype/dejavu/../dejavu//DejaVuSansMono.ttf");
    EXPECT_EQ(err.text(), "");
    EXPECT_EQ(faceOpeningCount(), before);
}

TEST_F(FontFiles, AFontFileAtANewSizeIsLoadedAgain)
{
    GlyphDraw::init(dejaVuSansMono);
    const GlyphDraw::Box at12 = GlyphDraw::bounds("M");
    GlyphDraw::size(24);
    // Twice the size gives about twice the extent; 2 pixels are allowed for rounding.
    EXPECT_NEAR(GlyphDraw::bounds("M").max.x, 2 * at12.max.x, 2);
    // The comma operator runs the steps from left to right: choose the built-in font, return to
    // size 12, then measure.
    const GlyphDraw::Box builtInAt12 = (GlyphDraw::init(), GlyphDraw::size(12), GlyphDraw::bounds("M"));
    EXPECT_NE(builtInAt12, at12);
}

TEST_F(FontFiles, AMissingFileWarnsEachTimeAndTheBuiltInFontServes)
{
    GlyphDraw::size(20);
    const GlyphDraw::Box builtIn = GlyphDraw::bounds("W");
    // Another font is loaded first, so that the fallback to the built-in one is a visible change.
    GlyphDraw::init(dejaVuSansMono);
    // The second round shows that a missing file is not remembered: it is tried and reported
    // again.
    for (int time = 0; time < 2; ++time)
    {
        CapturedOutput err(CapturedOutput::StandardError);
        GlyphDraw::init("/nonexistent.ttf");
        EXPECT_EQ(err.text(), "WARNING: can't open '/nonexistent.ttf'. Using default font.\n");
        EXPECT_EQ(GlyphDraw::bounds("W"), builtIn);
    }
}

TEST_F(FontFiles, AFileThatIsNotAFontThrowsAndIsThenLeftAlone)
{
    const GlyphDraw::Box builtIn = GlyphDraw::bounds("W");
    {
        CapturedOutput err(CapturedOutput::StandardError);
        try
        {
            // This file exists and can be read but holds no font, so it gets an error and an
            // exception where a missing file gets only a warning.
            GlyphDraw::init("/etc/passwd");
            FAIL() << "no exception";
        }
        catch (const GlyphDraw::Exception& e)
        {
            EXPECT_STREQ(e.what(), "glyphdraw::Exception: Failed to open '/etc/passwd'");
        }
        EXPECT_EQ(err.text(), "ERROR: can't open /etc/passwd\n");
    }

    // The failed font keeps its place but is never measured or drawn.
    EXPECT_TRUE(isEmptyBox(GlyphDraw::bounds("W")));
    EXPECT_TRUE(isEmptyBox(GlyphDraw::boundsNL("W\nW", 1.0f)));
    // Setting the size again neither throws nor brings in another font: the failed one stays
    // selected.
    GlyphDraw::size(12);
    EXPECT_TRUE(isEmptyBox(GlyphDraw::bounds("W")));
    GlyphDraw::writeAt(10, 10, "W");
    // Drawing has made the built-in font the current one, so measuring works again from here on.
    EXPECT_EQ(GlyphDraw::bounds("W"), builtIn) << "drawing fell back to the built-in font";
    expectInkFills(ink(), builtIn, 10, 10, 2);

    CapturedOutput err(CapturedOutput::StandardError);
    // Selects the failed font again. Its slot is taken, so there is no second attempt, and hence
    // neither a message nor an exception.
    GlyphDraw::init("/etc/passwd");
    EXPECT_EQ(err.text(), "") << "the failed font is still in its slot";
    EXPECT_TRUE(isEmptyBox(GlyphDraw::bounds("W")));
    // Drawing several lines falls back in the same way and still counts both lines.
    EXPECT_EQ(GlyphDraw::writeAtNL(10, 40, "W\nW", 1.0f), 2u);
    EXPECT_GT(GlyphDraw::globalAscenderHeight(), 0.0f);
}

TEST_F(FontFiles, AFontFromMemory)
{
    const std::vector<unsigned char> mono = fileBytes(dejaVuSansMono);
    // An unreadable file would otherwise reach init() as zero bytes and fail further on, for a
    // less obvious reason.
    ASSERT_FALSE(mono.empty());
    // A font from memory is loaded only into an empty slot, so the fonts made so far have to go
    // first.
    GlyphDraw::clear();
    GlyphDraw::init(mono.data(), static_cast<int>(mono.size()));
    GlyphDraw::Box fromMemory = GlyphDraw::bounds("iii");

    GlyphDraw::clear();
    GlyphDraw::init(dejaVuSansMono);
    EXPECT_EQ(fromMemory, GlyphDraw::bounds("iii"));

    // A slot that holds a font is kept.
    const size_t before = faceOpeningCount();
    // The slot now holds the font loaded from the file, so these bytes are ignored and no face is
    // opened.
    GlyphDraw::init(mono.data(), static_cast<int>(mono.size()));
    EXPECT_EQ(faceOpeningCount(), before);
    // FreeType reads a memory face from the given bytes without copying them, and `mono` is
    // destroyed before TearDown() runs, so the fonts are dropped while it still exists.
    GlyphDraw::clear();
}

TEST_F(FontFiles, BytesThatAreNotAFontAreNeverMeasuredOrDrawn)
{
    const unsigned char junk[] = "not a font at all";
    GlyphDraw::clear();
    // The size includes the string's terminating zero, 18 bytes in all. Unlike a bad file, bad
    // bytes are not reported by an exception here.
    GlyphDraw::init(junk, sizeof junk);
    EXPECT_TRUE(isEmptyBox(GlyphDraw::bounds("W")));
    GlyphDraw::writeAt(10, 10, "W");
    EXPECT_GT(ink().pixels, 0) << "drawn with the built-in font";
    // Null data and a negative size have no result to compare; the calls only have to return
    // without throwing.
    GlyphDraw::init(nullptr, 10);
    GlyphDraw::init(junk, -1);
}

TEST_F(FontFiles, ADirectoryIsNotAFont)
{
    ZolTest::TempDir dir;
    CapturedOutput err(CapturedOutput::StandardError);
    // A directory does exist, so it is handled like a file that is not a font and not like a
    // missing one.
    EXPECT_THROW(GlyphDraw::init(dir.path().c_str()), GlyphDraw::Exception);
    EXPECT_EQ(err.text(), "ERROR: can't open " + dir.path() + "\n");
}

TEST_F(FontFiles, NoPathMeansTheBuiltInFont)
{
    const GlyphDraw::Box builtIn = GlyphDraw::bounds("W");
    GlyphDraw::init(dejaVuSansMono);
    // The cast selects the overload that takes a path. Null switches back to the built-in font, at
    // the current size.
    GlyphDraw::init(static_cast<const char*>(nullptr));
    EXPECT_EQ(GlyphDraw::bounds("W"), builtIn);
}

} // namespace
