// Channel-name helpers of the EXR plug-in: splitting, canonical names, lookup,
// ordering and request matching.
#include <Exr/IOexr.h>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using ZolFB::IOexr;

namespace {

TEST(ExrChannelNaming, SplitAndCanonicalNames)
{
    struct { const char* name; const char* base; const char* prefix; } splits[] = {
        {"R", "R", ""}, {"left.diffuse.R", "R", "left.diffuse"}, {"rgba.", "", "rgba"}};
    for (const auto& s : splits)
    {
        // Both strings start as "x", so an empty result counts only if the split really overwrites
        // them. The cut is at the last dot: "left.diffuse.R" keeps "left.diffuse" as its prefix,
        // and "rgba." leaves an empty base.
        std::string base = "x", prefix = "x";
        IOexr::channelSplit(s.name, base, prefix);
        EXPECT_EQ(base, s.base) << s.name;
        EXPECT_EQ(prefix, s.prefix) << s.name;
        EXPECT_EQ(IOexr::baseChannelName(s.name), s.base);
    }
    // Spellings such as "red" and "z" are rewritten in place, while names that are not recognised,
    // such as "Rd" and "ALPHA", must come back untouched.
    struct { const char* in; const char* out; } names[] = {
        {"Z", "Z"}, {"RY", "RY"}, {"red", "R"}, {"ry", "RY"}, {"Rd", "Rd"}, {"ALPHA", "ALPHA"}, {"z", "Z"}};
    for (const auto& n : names)
    {
        std::string s = n.in;
        IOexr::canonicalName(s);
        EXPECT_EQ(s, n.out);
    }
    EXPECT_TRUE(IOexr::channelIsRGB("spec.red"));
    EXPECT_FALSE(IOexr::channelIsRGB("spec.Y"));
    // The result is a position in the list, found here behind a layer prefix, and -1 when no alpha
    // is present.
    EXPECT_EQ(IOexr::alphaIndex(IOexr::StringVector{"diffuse.R", "diffuse.A"}), 1);
    EXPECT_EQ(IOexr::alphaIndex(IOexr::StringVector{"R", "Z"}), -1);
}

// The stable sort keeps names that compare as equivalent in their input order, so each expected
// list has just one right answer.
std::vector<std::string> sorted(std::vector<std::string> names)
{
    std::stable_sort(names.begin(), names.end(), IOexr::ChannelComp);
    return names;
}

TEST(ExrChannelNaming, OrderWithinAndAcrossLayers)
{
    EXPECT_EQ(sorted({"A", "B", "G", "R", "Z"}), (std::vector<std::string>{"R", "G", "B", "A", "Z"}));
    EXPECT_EQ(sorted({"diffuse.R", "G"}), (std::vector<std::string>{"G", "diffuse.R"}));
    // An "rgba" layer goes ahead of bare channels, which in turn go ahead of other layers such as
    // "diffuse".
    EXPECT_EQ(sorted({"G", "rgba.left.G"}), (std::vector<std::string>{"rgba.left.G", "G"}));
    // "rgba" beats "rgb" even though the view names and the input order both point the other way.
    EXPECT_EQ(sorted({"rgb.left.R", "rgba.right.R"}), (std::vector<std::string>{"rgba.right.R", "rgb.left.R"}));
}

// Two channels of one "rgba" layer in different views must not each come
// first: the relation stays a strict weak ordering, so any sort is stable in
// its result.
TEST(ExrChannelNaming, ComparisonIsAStrictWeakOrdering)
{
    EXPECT_TRUE(IOexr::ChannelComp("rgba.left.R", "rgba.right.R"));
    EXPECT_FALSE(IOexr::ChannelComp("rgba.right.R", "rgba.left.R"));
    const std::vector<std::string> names = {"rgba.left.R", "rgba.right.R", "rgba.left.A", "rgb.left.G", "R", "a",
                                            "alpha",       "Y",            "diffuse.B",   "x.y.z",      "Z", "BY",
                                            "rgba.right.G", "rgb.right.B", "depth.Z",     "r"};
    // For every pair and triple of these names the loops check that no name precedes itself, that
    // no two precede each other, and that a before b before c implies a before c. std::sort has
    // undefined behaviour with a comparison that breaks these rules.
    for (const auto& a : names)
    {
        EXPECT_FALSE(IOexr::ChannelComp(a, a)) << a;
        for (const auto& b : names)
        {
            if (!IOexr::ChannelComp(a, b)) continue;
            EXPECT_FALSE(IOexr::ChannelComp(b, a)) << a << " " << b;
            for (const auto& c : names)
            {
                if (IOexr::ChannelComp(b, c))
                {
                    EXPECT_TRUE(IOexr::ChannelComp(a, c)) << a << " " << b << " " << c;
                }
            }
        }
    }
    std::vector<std::string> shuffled = names;
    // The fixed seed makes a failing order repeatable.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    std::sort(shuffled.begin(), shuffled.end(), IOexr::ChannelComp);
    // Only sortedness is checked, since std::sort may leave equivalent names in either order.
    EXPECT_TRUE(std::is_sorted(shuffled.begin(), shuffled.end(), IOexr::ChannelComp));
}

TEST(ExrChannelNaming, ViewStripping)
{
    std::string name = "left.diffuse.R";
    EXPECT_TRUE(IOexr::stripViewFromName(name, "left"));
    EXPECT_EQ(name, "diffuse.R");
    // The first call already removed the view from the string itself, so a second finds nothing.
    // An empty view never matches.
    EXPECT_FALSE(IOexr::stripViewFromName(name, "left"));
    EXPECT_FALSE(IOexr::stripViewFromName(name, ""));
    name = "leftover.R";
    EXPECT_FALSE(IOexr::stripViewFromName(name, "left"));
    // The view is matched together with its dot, even inside a component: "bleft.R" loses "left."
    // and becomes "bR", while "leftover.R" has no such text.
    name = "bleft.R";
    EXPECT_TRUE(IOexr::stripViewFromName(name, "left"));
    EXPECT_EQ(name, "bR");
}

TEST(ExrChannelNaming, RequestMatching)
{
    // With the flag true, a file layer that does not mention the view still matches; the same
    // arguments with false are refused below. The view may also stand before or after the layer
    // name.
    EXPECT_TRUE(IOexr::doesRequestedLayerExists(true, "left", "diffuse", "diffuse", "R"));
    EXPECT_TRUE(IOexr::doesRequestedLayerExists(true, "left", "diffuse", "diffuse.left", "R"));
    EXPECT_TRUE(IOexr::doesRequestedLayerExists(true, "left", "diffuse", "left.diffuse", "R"));
    EXPECT_FALSE(IOexr::doesRequestedLayerExists(false, "left", "diffuse", "diffuse", "R"));
    // The layer is empty here, so the match has to come from the prefix inside the channel name.
    EXPECT_TRUE(IOexr::doesRequestedLayerExists(false, "", "diffuse", "", "diffuse.R"));
    EXPECT_TRUE(IOexr::doesRequestedChannelExists(true, "", "diffuse", "R", "diffuse", "R"));
    // The view is also found between two components of a nested layer: "a.left.b" answers a
    // request for "a.b".
    EXPECT_TRUE(IOexr::doesRequestedChannelExists(true, "left", "a.b", "R", "a.left.b", "R"));
    EXPECT_FALSE(IOexr::doesRequestedChannelExists(true, "left", "diffuse", "G", "diffuse", "R"));
}

TEST(ExrChannelNaming, AcesAndSharedAttributes)
{
    Imf::Chromaticities c = IOexr::acesChromaticities();
    EXPECT_TRUE(IOexr::isAces(c));
    // A shift of 0.001 in one coordinate is already too much, so the comparison must stay tighter
    // than that.
    c.white.y += 0.001f;
    EXPECT_FALSE(IOexr::isAces(c));
    EXPECT_TRUE(IOexr::isAMultiPartSharedAttribute("displayWindow"));
    EXPECT_TRUE(IOexr::isAMultiPartSharedAttribute("chromaticities"));
    EXPECT_TRUE(IOexr::isAMultiPartSharedAttribute("timecode"));
    // Parts of one file may each have their own data window, but they share one display window.
    EXPECT_FALSE(IOexr::isAMultiPartSharedAttribute("dataWindow"));
}

} // namespace
