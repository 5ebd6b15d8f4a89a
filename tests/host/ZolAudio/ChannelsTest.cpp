/*
 * Pins the numeric values, names and channel orders of the ZolAudio enumerations, together with
 * the byte sizes of sample formats. Values are written as plain integers and cast to the enum
 * types, so renumbering an enumerator fails here even when code that uses the names still
 * compiles. Layouts are checked in both directions: from layout to channel list, from list back to
 * layout, and from a channel count to the layouts that have it. The tests share no state and can
 * run in any order.
 */
#include <ZolAudio/Audio.h>
#include <ZolExc/Exception.h>

#include <gtest/gtest.h>
#include <algorithm>

using namespace ZolAudio;

TEST(Channels, ValuesAreFixed)
{
    const struct { Channels channel; int value; const char* name; } cases[] = {
        {UnknownChannel, 0, "Unknown"}, {FrontLeft, 1666, "Left"}, {FrontRight, 2089, "Right"},
        {FrontCenter, 3755, "Center"}, {LowFrequency, 4235, "LFE"}, {BackLeft, 5762, "Back Left"},
        {BackRight, 6185, "Back Right"}, {FrontLeftOfCenter, 7831, "Left of Center"},
        {FrontRightOfCenter, 8555, "Right of Center"}, {BackCenter, 9899, "Back Center"},
        {SideLeft, 10882, "Side Left"}, {SideRight, 11305, "Side Right"},
        {TopFrontLeft, 12930, "Top Front Left"}, {TopFrontRight, 13353, "Top Front Right"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(static_cast<int>(c.channel), c.value);
        EXPECT_EQ(channelString(c.channel), c.name);
    }
    // 42 belongs to no enumerator, so the lookup must fall back to the name of UnknownChannel.
    EXPECT_EQ(channelString(static_cast<Channels>(42)), "Unknown");
}

TEST(Channels, LayoutsDeviceTablesName)
{
    const struct { int layout; ChannelsVector channels; } cases[] = {
        {2, {FrontLeft, FrontRight}},
        {7, {FrontLeft, FrontRight, FrontCenter, LowFrequency, SideLeft, SideRight}},
        {12, {FrontLeft, FrontRight, FrontCenter, LowFrequency, BackLeft, BackRight, SideLeft, SideRight}},
        {11, {FrontLeft, FrontRight, FrontCenter, LowFrequency, BackLeft, BackRight, FrontLeftOfCenter,
              FrontRightOfCenter}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(layoutChannels(static_cast<Layout>(c.layout)), c.channels) << c.layout;
    // The larger layouts are checked by channel count only, not by order.
    const struct { int layout; std::size_t count; } counts[] = {{14, 9}, {15, 10}, {16, 11}, {25, 20}, {37, 32}};
    for (const auto& c : counts)
        EXPECT_EQ(layoutChannels(static_cast<Layout>(c.layout)).size(), c.count) << c.layout;
    EXPECT_TRUE(layoutChannels(UnknownLayout).empty());
    // 38 is one past the last layout; it yields an empty list instead of an exception.
    EXPECT_TRUE(layoutChannels(static_cast<Layout>(38)).empty());
}

TEST(Channels, EveryLayoutRoundTripsAndIsListedUnderItsCount)
{
    for (int value = 1; value <= 37; ++value)
    {
        const Layout layout = static_cast<Layout>(value);
        const ChannelsVector channels = layoutChannels(layout);
        ASSERT_FALSE(channels.empty()) << value;
        // This holds only while no two layouts share a channel list, since a duplicate would make
        // the reverse lookup ambiguous.
        EXPECT_EQ(channelLayout(channels), layout) << value;
        const std::vector<Layout> sameCount = channelLayouts(channels.size());
        EXPECT_NE(std::find(sameCount.begin(), sameCount.end(), layout), sameCount.end()) << value;
    }
}

TEST(Channels, PreferredLayoutsFirst)
{
    EXPECT_EQ(channelLayouts(1), std::vector<Layout>{Mono});
    EXPECT_EQ(channelLayouts(2), std::vector<Layout>{Stereo});
    // Vector equality makes the order count: a caller that takes the first entry for six channels
    // gets the variant with side channels.
    EXPECT_EQ(channelLayouts(6), (std::vector<Layout>{Layout5_1, Layout5_1Back}));
    EXPECT_EQ(channelLayouts(8), (std::vector<Layout>{Layout7_1, Layout7_1SDDS}));
    EXPECT_EQ(channelLayouts(32), std::vector<Layout>{Layout32});
    EXPECT_TRUE(channelLayouts(0).empty());
    EXPECT_TRUE(channelLayouts(33).empty());
}

TEST(Channels, UnlistedChannelOrderHasNoLayout)
{
    // These are the channels of Stereo swapped; order is part of a layout's identity.
    EXPECT_EQ(channelLayout({FrontRight, FrontLeft}), UnknownLayout);
    EXPECT_EQ(channelLayout({}), UnknownLayout);
    EXPECT_TRUE(ChannelsVector::identical({FrontLeft, FrontRight}, {FrontLeft, FrontRight}));
    EXPECT_FALSE(ChannelsVector::identical({FrontLeft, FrontRight}, {FrontRight, FrontLeft}));
    EXPECT_FALSE(ChannelsVector::identical({FrontLeft}, {FrontLeft, FrontRight}));
}

TEST(Format, SizesInBytes)
{
    EXPECT_EQ(formatSizeInBytes(static_cast<Format>(0)), 4u);
    EXPECT_EQ(formatSizeInBytes(static_cast<Format>(1)), 4u);
    // Format values have a gap: 3 is valid, while 2 throws.
    EXPECT_EQ(formatSizeInBytes(static_cast<Format>(3)), 2u);
    EXPECT_THROW(formatSizeInBytes(static_cast<Format>(2)), ZolExc::Exception);
}
