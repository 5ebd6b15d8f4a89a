#include "ZolAudio/Channels.h"

#include <algorithm>

namespace ZolAudio {

namespace {

const Channels L = FrontLeft, R = FrontRight, C = FrontCenter, LFE = LowFrequency, BL = BackLeft,
               BR = BackRight, LoC = FrontLeftOfCenter, RoC = FrontRightOfCenter, BC = BackCenter,
               SL = SideLeft, SR = SideRight, TFL = TopFrontLeft, TFR = TopFrontRight;

struct NamedLayout
{
    Layout layout;
    ChannelsVector channels;
};

// Within one channel count, the preferred layout comes first.
const std::vector<NamedLayout>& fixedLayouts()
{
    static const std::vector<NamedLayout> layouts{
        {Mono, {C}},
        {Stereo, {L, R}},
        {Layout3_0, {L, R, C}},
        {Layout2_1, {L, R, LFE}},
        {Quad, {L, R, BL, BR}},
        {Layout4_0, {L, R, C, BC}},
        {Layout5_0, {L, R, C, SL, SR}},
        {Layout5_1, {L, R, C, LFE, SL, SR}},
        {Layout5_1Back, {L, R, C, LFE, BL, BR}},
        {Layout6_1, {L, R, C, LFE, BC, SL, SR}},
        {Layout7_0, {L, R, C, SL, SR, BL, BR}},
        {Layout7_1, {L, R, C, LFE, BL, BR, SL, SR}},
        {Layout7_1SDDS, {L, R, C, LFE, BL, BR, LoC, RoC}},
        {Layout9, {L, R, C, LFE, BL, BR, SL, SR, BC}},
        {Layout9_1, {L, R, C, LFE, BL, BR, SL, SR, TFL, TFR}},
    };
    return layouts;
}

const std::size_t firstCountedChannels = 11;

ChannelsVector countedLayoutChannels(Layout layout)
{
    static const ChannelsVector named{L, R, C, LFE, BL, BR, SL, SR, TFL, TFR, BC, LoC, RoC};
    const std::size_t count = firstCountedChannels + (layout - Layout11);
    ChannelsVector channels(named.begin(), named.begin() + std::min(count, named.size()));
    channels.resize(count, UnknownChannel);
    return channels;
}

} // namespace

bool ChannelsVector::identical(const ChannelsVector& a, const ChannelsVector& b)
{
    return a == b;
}

std::vector<Layout> channelLayouts(std::size_t count)
{
    std::vector<Layout> result;
    for (const NamedLayout& named : fixedLayouts())
        if (named.channels.size() == count) result.push_back(named.layout);
    if (count >= firstCountedChannels && count <= firstCountedChannels + (Layout32 - Layout11))
        result.push_back(static_cast<Layout>(Layout11 + (count - firstCountedChannels)));
    return result;
}

ChannelsVector layoutChannels(Layout layout)
{
    if (layout >= Layout11 && layout <= Layout32) return countedLayoutChannels(layout);
    for (const NamedLayout& named : fixedLayouts())
        if (named.layout == layout) return named.channels;
    return {};
}

Layout channelLayout(const ChannelsVector& channels)
{
    for (Layout layout : channelLayouts(channels.size()))
        if (ChannelsVector::identical(layoutChannels(layout), channels)) return layout;
    return UnknownLayout;
}

std::string channelString(Channels channel)
{
    switch (channel)
    {
    case FrontLeft: return "Left";
    case FrontRight: return "Right";
    case FrontCenter: return "Center";
    case LowFrequency: return "LFE";
    case BackLeft: return "Back Left";
    case BackRight: return "Back Right";
    case FrontLeftOfCenter: return "Left of Center";
    case FrontRightOfCenter: return "Right of Center";
    case BackCenter: return "Back Center";
    case SideLeft: return "Side Left";
    case SideRight: return "Side Right";
    case TopFrontLeft: return "Top Front Left";
    case TopFrontRight: return "Top Front Right";
    case UnknownChannel: break;
    }
    return "Unknown";
}

} // namespace ZolAudio
