// The source name: its stem, its items and the settings they give.
#include "StdinSourceName.h"

#include <gtest/gtest.h>
#include <sstream>

using namespace ZolMovie::StdinFB;

// The stem loses the directory and the .stdinfb extension but keeps its commas, so
// sourceNameItems() can split it afterwards.
TEST(StdinSourceName, StemIsTheLastComponentWithoutTheExtension)
{
    EXPECT_EQ(sourceNameStem("exr,start=1001,end=1100,fps=24.stdinfb"), "exr,start=1001,end=1100,fps=24");
    EXPECT_EQ(sourceNameStem("/in/dir/dpx.stdinfb"), "dpx");
    EXPECT_EQ(sourceNameStem(".stdinfb"), "");
    // Empty pieces are dropped, whether between two commas or after the last one: four pieces here
    // leave two items.
    EXPECT_EQ(sourceNameItems("dpx,,start=5,"), (std::vector<std::string>{"dpx", "start=5"}));
    EXPECT_TRUE(sourceNameItems(",,").empty());
}

// Each case applies its items in order to one FrameSettings, so a repeated key keeps its last
// value: end=3 then end=9 leaves 9. A number is read up to the first character that does not fit:
// -12abc gives -12, and 1e99 gives 1.0, which stands when the sixty nines after it are refused. An
// unknown key such as colour changes nothing and reports nothing.
TEST(StdinSourceName, ItemsSetTheRangeAndRate)
{
    const struct
    {
        std::vector<std::string> items;
        int start, end, inc;
        float fps;
        std::string errors;
    } cases[] = {
        {{}, 1, 1, 1, 24.0f, ""},
        {{"start=5", "end=7", "fps=29.97"}, 5, 7, 1, 29.97f, ""},
        {{"end=3", "end=9", "inc=2", "colour=red"}, 1, 9, 2, 24.0f, ""},
        {{"start=-12abc", "end=+8", "fps=x"}, -12, 8, 1, 0.0f, ""},
        {{"fps=25.", "start=2147483647", "end=-2147483648"}, 2147483647, -2147483648, 1, 25.0f, ""},
        {{"start", "end=1=2", "=5", "inc=3"}, 1, 1, 3, 24.0f,
         "ERROR: bad stdfb item: start\nERROR: bad stdfb item: end\n"
         "ERROR: bad stdfb item: 5\n"},
        // Out of range: refused, never wrapped into another frame number.
        {{"end=2147483648", "start=-99999999999999999999", "fps=1e99", "fps=" + std::string(60, '9')}, 1, 1, 1,
         1.0f,
         "ERROR: bad stdfb item: end\nERROR: bad stdfb item: start\n"
         "ERROR: bad stdfb item: fps\n"},
    };
    for (const auto& c : cases)
    {
        // Made anew for each case, so the case without items checks the defaults: 1, 1, 1 and 24
        // fps.
        FrameSettings settings;
        std::ostringstream errors;
        for (const std::string& item : c.items) applySettingItem(item, settings, errors);
        const std::string label = c.items.empty() ? "(none)" : c.items[0];
        EXPECT_EQ(settings.start, c.start) << label;
        EXPECT_EQ(settings.end, c.end) << label;
        EXPECT_EQ(settings.inc, c.inc) << label;
        EXPECT_FLOAT_EQ(settings.fps, c.fps) << label;
        EXPECT_EQ(errors.str(), c.errors) << label;
    }
}
