// Format facts of the stand-in board library, one row per video format.
#include <ntv2/Formats.h>

#include <map>
#include <sstream>

namespace {

// Answers questions about a video format from a fixed table and turns frame rates into exact
// fractions. Public functions that take a video format go through factsOf(), which returns a row
// or null, and each gives its own neutral value for null: 0, false, an unknown rate, an invalid
// standard or a text. Speed, names and audio sample counts rest on rateFraction(), so rates such
// as 29.97 are kept as 30000/1001 and not as rounded decimals. The order of the two enums below
// matters, because their values index the name tables in NTV2VideoFormatToString().
enum Scan
{
    Progressive,
    Interlaced,
    Segmented
};

// How a fast format is carried, A or B. In the table the rows from 47.95 to 60 frames per second
// have a level, except the 720-line ones; the slower rows and those at 119.88 and 120 have none.
enum Level
{
    // Makes both IsVideoFormatA() and IsVideoFormatB() false, so a false from one does not mean
    // the other is true.
    NoLevel,
    LevelA,
    LevelB
};

// One row of the table. The initialisers there are positional, so moving a member means reordering
// every row; width and height have the same type, and swapping them would still compile.
struct FormatFacts
{
    // Size of the whole picture in pixels. A format made of four parts holds the joined size:
    // 4x1920x1080 is 3840 by 2160.
    ULWord width;
    ULWord height;
    // Whole frames per second, not fields: the interlaced 1080i_5000 row has the 25 rate, although
    // its name says 50.
    NTV2FrameRate rate;
    Scan scan;
    // Kept apart from the format's name, since a four-part or UHD format at 50 or 60 without a
    // suffix is level A, and the _B variant has its own row.
    Level level;
    // Cannot be worked out from the size alone: at 1920 by 1080, 1080p_6000_A has
    // NTV2_STANDARD_1080p, while 1080p_6000_B and the interlaced and segmented rows have
    // NTV2_STANDARD_1080.
    NTV2Standard standard;
};

// The single way into the table. The pointer stays good until the table is destroyed at exit, so
// callers can use it without copying the row, but must test it for null first.
const FormatFacts* factsOf(NTV2VideoFormat format)
{
    // Built once, on the first call, and safely so if several threads arrive together. Since it is
    // a function-local static, a static object whose constructor calls in here first is destroyed
    // before the table is; the interrupt clock depends on that order. The map finds rows by key,
    // so their order here does not matter, but if a format were listed twice only one row would be
    // kept, with no error.
    static const std::map<NTV2VideoFormat, FormatFacts> table = {
        {NTV2_FORMAT_1080i_5000, {1920, 1080, NTV2_FRAMERATE_2500, Interlaced, NoLevel, NTV2_STANDARD_1080}},
        {NTV2_FORMAT_1080i_5994, {1920, 1080, NTV2_FRAMERATE_2997, Interlaced, NoLevel, NTV2_STANDARD_1080}},
        {NTV2_FORMAT_1080i_6000, {1920, 1080, NTV2_FRAMERATE_3000, Interlaced, NoLevel, NTV2_STANDARD_1080}},
        {NTV2_FORMAT_720p_5994, {1280, 720, NTV2_FRAMERATE_5994, Progressive, NoLevel, NTV2_STANDARD_720}},
        {NTV2_FORMAT_720p_5000, {1280, 720, NTV2_FRAMERATE_5000, Progressive, NoLevel, NTV2_STANDARD_720}},
        {NTV2_FORMAT_1080psf_2398, {1920, 1080, NTV2_FRAMERATE_2398, Segmented, NoLevel, NTV2_STANDARD_1080}},
        {NTV2_FORMAT_1080psf_2400, {1920, 1080, NTV2_FRAMERATE_2400, Segmented, NoLevel, NTV2_STANDARD_1080}},
        {NTV2_FORMAT_1080p_2997, {1920, 1080, NTV2_FRAMERATE_2997, Progressive, NoLevel, NTV2_STANDARD_1080p}},
        {NTV2_FORMAT_1080p_3000, {1920, 1080, NTV2_FRAMERATE_3000, Progressive, NoLevel, NTV2_STANDARD_1080p}},
        {NTV2_FORMAT_1080p_2500, {1920, 1080, NTV2_FRAMERATE_2500, Progressive, NoLevel, NTV2_STANDARD_1080p}},
        {NTV2_FORMAT_1080p_2398, {1920, 1080, NTV2_FRAMERATE_2398, Progressive, NoLevel, NTV2_STANDARD_1080p}},
        {NTV2_FORMAT_1080p_2400, {1920, 1080, NTV2_FRAMERATE_2400, Progressive, NoLevel, NTV2_STANDARD_1080p}},
        {NTV2_FORMAT_1080p_2K_2398, {2048, 1080, NTV2_FRAMERATE_2398, Progressive, NoLevel, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080p_2K_2400, {2048, 1080, NTV2_FRAMERATE_2400, Progressive, NoLevel, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080psf_2K_2398, {2048, 1080, NTV2_FRAMERATE_2398, Segmented, NoLevel, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080psf_2K_2400, {2048, 1080, NTV2_FRAMERATE_2400, Segmented, NoLevel, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_720p_6000, {1280, 720, NTV2_FRAMERATE_6000, Progressive, NoLevel, NTV2_STANDARD_720}},
        {NTV2_FORMAT_1080p_5000_B, {1920, 1080, NTV2_FRAMERATE_5000, Progressive, LevelB, NTV2_STANDARD_1080}},
        {NTV2_FORMAT_1080p_5994_B, {1920, 1080, NTV2_FRAMERATE_5994, Progressive, LevelB, NTV2_STANDARD_1080}},
        {NTV2_FORMAT_1080p_6000_B, {1920, 1080, NTV2_FRAMERATE_6000, Progressive, LevelB, NTV2_STANDARD_1080}},
        {NTV2_FORMAT_1080p_2K_2500, {2048, 1080, NTV2_FRAMERATE_2500, Progressive, NoLevel, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080p_2K_2997, {2048, 1080, NTV2_FRAMERATE_2997, Progressive, NoLevel, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080p_5000_A, {1920, 1080, NTV2_FRAMERATE_5000, Progressive, LevelA, NTV2_STANDARD_1080p}},
        {NTV2_FORMAT_1080p_5994_A, {1920, 1080, NTV2_FRAMERATE_5994, Progressive, LevelA, NTV2_STANDARD_1080p}},
        {NTV2_FORMAT_1080p_6000_A, {1920, 1080, NTV2_FRAMERATE_6000, Progressive, LevelA, NTV2_STANDARD_1080p}},
        {NTV2_FORMAT_1080p_2K_3000, {2048, 1080, NTV2_FRAMERATE_3000, Progressive, NoLevel, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080psf_2K_2500, {2048, 1080, NTV2_FRAMERATE_2500, Segmented, NoLevel, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080psf_2500_2, {1920, 1080, NTV2_FRAMERATE_2500, Segmented, NoLevel, NTV2_STANDARD_1080}},
        {NTV2_FORMAT_1080psf_3000_2, {1920, 1080, NTV2_FRAMERATE_3000, Segmented, NoLevel, NTV2_STANDARD_1080}},
        {NTV2_FORMAT_4x1920x1080psf_2398, {3840, 2160, NTV2_FRAMERATE_2398, Segmented, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080psf_2400, {3840, 2160, NTV2_FRAMERATE_2400, Segmented, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080psf_2500, {3840, 2160, NTV2_FRAMERATE_2500, Segmented, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080p_2398, {3840, 2160, NTV2_FRAMERATE_2398, Progressive, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080p_2400, {3840, 2160, NTV2_FRAMERATE_2400, Progressive, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080p_2500, {3840, 2160, NTV2_FRAMERATE_2500, Progressive, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080psf_2997, {3840, 2160, NTV2_FRAMERATE_2997, Segmented, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080psf_3000, {3840, 2160, NTV2_FRAMERATE_3000, Segmented, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x2048x1080psf_2398, {4096, 2160, NTV2_FRAMERATE_2398, Segmented, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x1920x1080p_2997, {3840, 2160, NTV2_FRAMERATE_2997, Progressive, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080p_3000, {3840, 2160, NTV2_FRAMERATE_3000, Progressive, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x2048x1080p_2398, {4096, 2160, NTV2_FRAMERATE_2398, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_2400, {4096, 2160, NTV2_FRAMERATE_2400, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_2500, {4096, 2160, NTV2_FRAMERATE_2500, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080psf_2400, {4096, 2160, NTV2_FRAMERATE_2400, Segmented, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080psf_2500, {4096, 2160, NTV2_FRAMERATE_2500, Segmented, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_2997, {4096, 2160, NTV2_FRAMERATE_2997, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_3000, {4096, 2160, NTV2_FRAMERATE_3000, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080psf_2997, {4096, 2160, NTV2_FRAMERATE_2997, Segmented, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080psf_3000, {4096, 2160, NTV2_FRAMERATE_3000, Segmented, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x1920x1080p_5000, {3840, 2160, NTV2_FRAMERATE_5000, Progressive, LevelA, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080p_5994, {3840, 2160, NTV2_FRAMERATE_5994, Progressive, LevelA, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080p_6000, {3840, 2160, NTV2_FRAMERATE_6000, Progressive, LevelA, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x2048x1080p_4795, {4096, 2160, NTV2_FRAMERATE_4795, Progressive, LevelA, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_4800, {4096, 2160, NTV2_FRAMERATE_4800, Progressive, LevelA, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_5000, {4096, 2160, NTV2_FRAMERATE_5000, Progressive, LevelA, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_5994, {4096, 2160, NTV2_FRAMERATE_5994, Progressive, LevelA, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_6000, {4096, 2160, NTV2_FRAMERATE_6000, Progressive, LevelA, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_1080p_2K_4795_A, {2048, 1080, NTV2_FRAMERATE_4795, Progressive, LevelA, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080p_2K_4800_A, {2048, 1080, NTV2_FRAMERATE_4800, Progressive, LevelA, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080p_2K_5994_A, {2048, 1080, NTV2_FRAMERATE_5994, Progressive, LevelA, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080p_2K_6000_A, {2048, 1080, NTV2_FRAMERATE_6000, Progressive, LevelA, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080p_2K_4795_B, {2048, 1080, NTV2_FRAMERATE_4795, Progressive, LevelB, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080p_2K_4800_B, {2048, 1080, NTV2_FRAMERATE_4800, Progressive, LevelB, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080p_2K_5994_B, {2048, 1080, NTV2_FRAMERATE_5994, Progressive, LevelB, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_1080p_2K_6000_B, {2048, 1080, NTV2_FRAMERATE_6000, Progressive, LevelB, NTV2_STANDARD_2K}},
        {NTV2_FORMAT_3840x2160psf_2398, {3840, 2160, NTV2_FRAMERATE_2398, Segmented, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160psf_2400, {3840, 2160, NTV2_FRAMERATE_2400, Segmented, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160psf_2500, {3840, 2160, NTV2_FRAMERATE_2500, Segmented, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160p_2398, {3840, 2160, NTV2_FRAMERATE_2398, Progressive, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160p_2400, {3840, 2160, NTV2_FRAMERATE_2400, Progressive, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160p_2500, {3840, 2160, NTV2_FRAMERATE_2500, Progressive, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160p_2997, {3840, 2160, NTV2_FRAMERATE_2997, Progressive, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160p_3000, {3840, 2160, NTV2_FRAMERATE_3000, Progressive, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160psf_2997, {3840, 2160, NTV2_FRAMERATE_2997, Segmented, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160psf_3000, {3840, 2160, NTV2_FRAMERATE_3000, Segmented, NoLevel, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160p_5000, {3840, 2160, NTV2_FRAMERATE_5000, Progressive, LevelA, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160p_5994, {3840, 2160, NTV2_FRAMERATE_5994, Progressive, LevelA, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160p_6000, {3840, 2160, NTV2_FRAMERATE_6000, Progressive, LevelA, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4096x2160p_2398, {4096, 2160, NTV2_FRAMERATE_2398, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_2400, {4096, 2160, NTV2_FRAMERATE_2400, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_2500, {4096, 2160, NTV2_FRAMERATE_2500, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_2997, {4096, 2160, NTV2_FRAMERATE_2997, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_3000, {4096, 2160, NTV2_FRAMERATE_3000, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_11988, {4096, 2160, NTV2_FRAMERATE_11988, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_12000, {4096, 2160, NTV2_FRAMERATE_12000, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160psf_2398, {4096, 2160, NTV2_FRAMERATE_2398, Segmented, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160psf_2400, {4096, 2160, NTV2_FRAMERATE_2400, Segmented, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160psf_2500, {4096, 2160, NTV2_FRAMERATE_2500, Segmented, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160psf_2997, {4096, 2160, NTV2_FRAMERATE_2997, Segmented, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160psf_3000, {4096, 2160, NTV2_FRAMERATE_3000, Segmented, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_4795, {4096, 2160, NTV2_FRAMERATE_4795, Progressive, LevelA, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_4800, {4096, 2160, NTV2_FRAMERATE_4800, Progressive, LevelA, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_5000, {4096, 2160, NTV2_FRAMERATE_5000, Progressive, LevelA, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_5994, {4096, 2160, NTV2_FRAMERATE_5994, Progressive, LevelA, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_6000, {4096, 2160, NTV2_FRAMERATE_6000, Progressive, LevelA, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x1920x1080p_5000_B, {3840, 2160, NTV2_FRAMERATE_5000, Progressive, LevelB, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080p_5994_B, {3840, 2160, NTV2_FRAMERATE_5994, Progressive, LevelB, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x1920x1080p_6000_B, {3840, 2160, NTV2_FRAMERATE_6000, Progressive, LevelB, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4x2048x1080p_4795_B, {4096, 2160, NTV2_FRAMERATE_4795, Progressive, LevelB, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_4800_B, {4096, 2160, NTV2_FRAMERATE_4800, Progressive, LevelB, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_5000_B, {4096, 2160, NTV2_FRAMERATE_5000, Progressive, LevelB, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_5994_B, {4096, 2160, NTV2_FRAMERATE_5994, Progressive, LevelB, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_6000_B, {4096, 2160, NTV2_FRAMERATE_6000, Progressive, LevelB, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_11988, {4096, 2160, NTV2_FRAMERATE_11988, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x2048x1080p_12000, {4096, 2160, NTV2_FRAMERATE_12000, Progressive, NoLevel, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_3840x2160p_5000_B, {3840, 2160, NTV2_FRAMERATE_5000, Progressive, LevelB, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160p_5994_B, {3840, 2160, NTV2_FRAMERATE_5994, Progressive, LevelB, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_3840x2160p_6000_B, {3840, 2160, NTV2_FRAMERATE_6000, Progressive, LevelB, NTV2_STANDARD_3840x2160p}},
        {NTV2_FORMAT_4096x2160p_4795_B, {4096, 2160, NTV2_FRAMERATE_4795, Progressive, LevelB, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_4800_B, {4096, 2160, NTV2_FRAMERATE_4800, Progressive, LevelB, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_5000_B, {4096, 2160, NTV2_FRAMERATE_5000, Progressive, LevelB, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_5994_B, {4096, 2160, NTV2_FRAMERATE_5994, Progressive, LevelB, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4096x2160p_6000_B, {4096, 2160, NTV2_FRAMERATE_6000, Progressive, LevelB, NTV2_STANDARD_4096x2160p}},
        {NTV2_FORMAT_4x3840x2160p_2398, {7680, 4320, NTV2_FRAMERATE_2398, Progressive, NoLevel, NTV2_STANDARD_7680}},
        {NTV2_FORMAT_4x3840x2160p_2400, {7680, 4320, NTV2_FRAMERATE_2400, Progressive, NoLevel, NTV2_STANDARD_7680}},
        {NTV2_FORMAT_4x3840x2160p_2500, {7680, 4320, NTV2_FRAMERATE_2500, Progressive, NoLevel, NTV2_STANDARD_7680}},
        {NTV2_FORMAT_4x3840x2160p_2997, {7680, 4320, NTV2_FRAMERATE_2997, Progressive, NoLevel, NTV2_STANDARD_7680}},
        {NTV2_FORMAT_4x3840x2160p_3000, {7680, 4320, NTV2_FRAMERATE_3000, Progressive, NoLevel, NTV2_STANDARD_7680}},
        {NTV2_FORMAT_4x3840x2160p_5000, {7680, 4320, NTV2_FRAMERATE_5000, Progressive, LevelA, NTV2_STANDARD_7680}},
        {NTV2_FORMAT_4x3840x2160p_5994, {7680, 4320, NTV2_FRAMERATE_5994, Progressive, LevelA, NTV2_STANDARD_7680}},
        {NTV2_FORMAT_4x3840x2160p_6000, {7680, 4320, NTV2_FRAMERATE_6000, Progressive, LevelA, NTV2_STANDARD_7680}},
        {NTV2_FORMAT_4x3840x2160p_5000_B, {7680, 4320, NTV2_FRAMERATE_5000, Progressive, LevelB, NTV2_STANDARD_7680}},
        {NTV2_FORMAT_4x3840x2160p_5994_B, {7680, 4320, NTV2_FRAMERATE_5994, Progressive, LevelB, NTV2_STANDARD_7680}},
        {NTV2_FORMAT_4x3840x2160p_6000_B, {7680, 4320, NTV2_FRAMERATE_6000, Progressive, LevelB, NTV2_STANDARD_7680}},
        {NTV2_FORMAT_4x4096x2160p_2398, {8192, 4320, NTV2_FRAMERATE_2398, Progressive, NoLevel, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_2400, {8192, 4320, NTV2_FRAMERATE_2400, Progressive, NoLevel, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_2500, {8192, 4320, NTV2_FRAMERATE_2500, Progressive, NoLevel, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_2997, {8192, 4320, NTV2_FRAMERATE_2997, Progressive, NoLevel, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_3000, {8192, 4320, NTV2_FRAMERATE_3000, Progressive, NoLevel, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_4795, {8192, 4320, NTV2_FRAMERATE_4795, Progressive, LevelA, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_4800, {8192, 4320, NTV2_FRAMERATE_4800, Progressive, LevelA, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_5000, {8192, 4320, NTV2_FRAMERATE_5000, Progressive, LevelA, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_5994, {8192, 4320, NTV2_FRAMERATE_5994, Progressive, LevelA, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_6000, {8192, 4320, NTV2_FRAMERATE_6000, Progressive, LevelA, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_4795_B, {8192, 4320, NTV2_FRAMERATE_4795, Progressive, LevelB, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_4800_B, {8192, 4320, NTV2_FRAMERATE_4800, Progressive, LevelB, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_5000_B, {8192, 4320, NTV2_FRAMERATE_5000, Progressive, LevelB, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_5994_B, {8192, 4320, NTV2_FRAMERATE_5994, Progressive, LevelB, NTV2_STANDARD_8192}},
        {NTV2_FORMAT_4x4096x2160p_6000_B, {8192, 4320, NTV2_FRAMERATE_6000, Progressive, LevelB, NTV2_STANDARD_8192}},
    };
    // Uses find() because the table is const and because a format without a row must stay absent,
    // not turn into an empty entry.
    const auto found = table.find(format);
    return found == table.end() ? nullptr : &found->second;
}

// Frames per second as a fraction.
std::pair<ULWord, ULWord> rateFraction(NTV2FrameRate rate)
{
    // The 1001 denominators belong to the NTSC-related rates: 24000/1001 is about 23.976 and
    // 60000/1001 about 59.94. A new rate needs a case here as well as its table rows, or it is
    // treated as unknown.
    switch (rate)
    {
    case NTV2_FRAMERATE_2398: return {24000, 1001};
    case NTV2_FRAMERATE_2400: return {24, 1};
    case NTV2_FRAMERATE_2500: return {25, 1};
    case NTV2_FRAMERATE_2997: return {30000, 1001};
    case NTV2_FRAMERATE_3000: return {30, 1};
    case NTV2_FRAMERATE_4795: return {48000, 1001};
    case NTV2_FRAMERATE_4800: return {48, 1};
    case NTV2_FRAMERATE_5000: return {50, 1};
    case NTV2_FRAMERATE_5994: return {60000, 1001};
    case NTV2_FRAMERATE_6000: return {60, 1};
    case NTV2_FRAMERATE_11988: return {120000, 1001};
    case NTV2_FRAMERATE_12000: return {120, 1};
    // The denominator is 1 and not 0, so GetFramesPerSecond() can divide and get 0. Code that
    // divides by the numerator has to test for 0 first, as GetAudioSamplesPerFrame() does.
    default: return {0, 1};
    }
}

} // namespace

// Gives 0 for a format without a row, so a caller that sizes a buffer or divides by the width
// should check the result.
ULWord GetDisplayWidth(NTV2VideoFormat format)
{
    const FormatFacts* facts = factsOf(format);
    return facts ? facts->width : 0;
}

// Counts the lines of a full frame for interlaced formats too: 1080i gives 1080, not the 540 of
// one field.
ULWord GetDisplayHeight(NTV2VideoFormat format)
{
    const FormatFacts* facts = factsOf(format);
    return facts ? facts->height : 0;
}

// Its unknown result can be passed straight on to GetFramesPerSecond(), which then gives 0;
// interruptSeconds() chains the two this way and replaces the 0 with its own rate.
NTV2FrameRate GetNTV2FrameRateFromVideoFormat(NTV2VideoFormat format)
{
    const FormatFacts* facts = factsOf(format);
    return facts ? facts->rate : NTV2_FRAMERATE_UNKNOWN;
}

double GetFramesPerSecond(NTV2FrameRate rate)
{
    const std::pair<ULWord, ULWord> fraction = rateFraction(rate);
    // The numerator becomes a double before the division; with whole numbers 30000 / 1001 would be
    // cut to 29 instead of about 29.97.
    return double(fraction.first) / fraction.second;
}

// Segmented 3840 and 4096 formats share the standard of the progressive ones, so the scan has to
// be asked for separately through IsPSF().
NTV2Standard GetNTV2StandardFromVideoFormat(NTV2VideoFormat format)
{
    const FormatFacts* facts = factsOf(format);
    return facts ? facts->standard : NTV2_STANDARD_INVALID;
}

// Strictly progressive: a segmented format gives false here and true from IsPSF(). An interlaced
// format and an unknown one give false from both.
bool IsProgressivePicture(NTV2VideoFormat format)
{
    const FormatFacts* facts = factsOf(format);
    return facts && facts->scan == Progressive;
}

// Segmented rows carry the same size as their progressive twins, for example 3840x2160psf_2400 and
// 3840x2160p_2400, so only the scan tells them apart.
bool IsPSF(NTV2VideoFormat format)
{
    const FormatFacts* facts = factsOf(format);
    return facts && facts->scan == Segmented;
}

// True for formats without an A in their name too, such as 3840x2160p_6000, because it reads the
// level of the row.
bool IsVideoFormatA(NTV2VideoFormat format)
{
    const FormatFacts* facts = factsOf(format);
    return facts && facts->level == LevelA;
}

// In the table exactly the formats whose names end in _B have this level; 1080p_5000_B is one.
bool IsVideoFormatB(NTV2VideoFormat format)
{
    const FormatFacts* facts = factsOf(format);
    return facts && facts->level == LevelB;
}

// Builds the text from the row and not from a stored name, so formats with the same facts get the
// same text: 4x1920x1080p_2500 and 3840x2160p_2500 both give 3840x2160p 25.00. The bool argument
// has no effect.
std::string NTV2VideoFormatToString(NTV2VideoFormat format, bool)
{
    const FormatFacts* facts = factsOf(format);
    if (!facts) return "Unknown";
    // Indexed by Scan, so the order must stay progressive, interlaced, segmented.
    static const char* const scans[] = {"p", "i", "psf"};
    // Indexed by Level; the first entry is empty so that formats without a level get no suffix.
    static const char* const levels[] = {"", " a", " b"};
    const std::pair<ULWord, ULWord> fraction = rateFraction(facts->rate);
    // Rate in hundredths, rounded to nearest by adding half the denominator. For 24000/1001 it is
    // (2400000 + 500) / 1001 = 2398, printed as 23.98; without the half it would be 2397. For 25/1
    // the half is 0 and the result 2500.
    const ULWord hundredths = ULWord((fraction.first * 100ull + fraction.second / 2) / fraction.second);
    std::ostringstream text;
    // Hundredths below 10 get a leading zero, so 2500 prints as 25.00 and not 25.0. The whole line
    // for 1080p_5994_B is 1920x1080p 59.94 b.
    text << facts->width << "x" << facts->height << scans[facts->scan] << " " << hundredths / 100 << "."
         << (hundredths % 100 < 10 ? "0" : "") << hundredths % 100 << levels[facts->level];
    return text.str();
}

std::string NTV2FrameBufferFormatToString(NTV2FrameBufferFormat format, bool)
{
    // The position in this list is the numeric value of the format, so 0 is 10-bit YCbCr and 4 is
    // 10-bit RGB. Names may be added at the end only, as one put in the middle would shift all
    // that follow.
    static const char* const names[] = {
        "10-bit YCbCr", "8-bit YCbCr", "ARGB", "RGBA", "10-bit RGB", "8-bit YCbCr YUY2", "ABGR", "10-bit DPX",
        "10-bit YCbCr DPX", "8-bit DVCPro", "8-bit YCbCr 420 planar", "8-bit HDV", "24-bit RGB", "24-bit BGR",
        "10-bit YCbCrA", "10-bit DPX LE", "48-bit RGB", "12-bit RGB packed", "ProRes DVCPro", "ProRes HDV",
        "10-bit RGB packed", "10-bit ARGB", "16-bit ARGB"};
    // The conversion to an unsigned type lets one comparison cover both ends: a negative value
    // becomes huge and is out of range as well.
    const size_t index = size_t(format);
    // The limit is taken from the array itself, so it follows when a name is added. With the 23
    // names here, 22 is the last value with a name.
    return index < sizeof(names) / sizeof(names[0]) ? names[index] : "Unknown";
}

// Some rates do not give a whole number of samples per frame, so the count varies with the
// position in a five-frame cadence. The caller passes a running frame number; asking with the same
// number every time would let sound drift from picture. The bool argument is ignored.
ULWord GetAudioSamplesPerFrame(NTV2FrameRate rate, NTV2AudioRate audioRate, ULWord cadenceFrame, bool)
{
    const std::pair<ULWord, ULWord> fraction = rateFraction(rate);
    // An unknown rate gives 0 samples and returns before the numerator is used as a divisor below.
    if (fraction.first == 0) return 0;
    // Samples up to the start of frame k of the cadence, rounded down; the
    // differences spread the remainder over the five frames.
    const unsigned long long perSecond = audioRate == NTV2_AUDIO_96K ? 96000 : 48000;
    // Multiplies before dividing, in unsigned long long, so the fraction is lost only once, at the
    // end. For 48000 samples at 30000/1001 a frame lasts 1601.6 samples, and the starts of frames
    // 0 to 5 fall at 0, 1601, 3203, 4804, 6406 and 8008.
    const auto upTo = [&](unsigned long long frame) { return frame * perSecond * fraction.second / fraction.first; };
    // Five frames are enough for the rates listed above to reach a whole number of samples, so the
    // pattern can start again without an error building up. Frame 7 is treated as frame 2.
    const ULWord k = cadenceFrame % 5;
    // The difference of two rounded positions, so the counts add up exactly: 1601, 1602, 1601,
    // 1602 and 1602 make 8008, which is 5 times 1601.6. At 25 frames per second each one is 1920.
    return ULWord(upTo(k + 1) - upTo(k));
}
