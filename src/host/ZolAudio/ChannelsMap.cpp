#include "ZolAudio/ChannelsMap.h"

#include <algorithm>

namespace ZolAudio {

namespace {

const float foldWeight = 0.70710678f;
const float derivedCentreWeight = 0.5f;

// Where an input channel missing from the output goes: the first group whose
// channels are all in the output receives it.
struct Fold
{
    Channels from;
    std::vector<std::vector<Channels>> choices;
};

const std::vector<Fold>& folds()
{
    static const std::vector<Fold> table{
        {FrontLeft, {{FrontCenter}}},
        {FrontRight, {{FrontCenter}}},
        {FrontCenter, {{FrontLeft, FrontRight}}},
        {FrontLeftOfCenter, {{FrontLeft}, {FrontCenter}}},
        {FrontRightOfCenter, {{FrontRight}, {FrontCenter}}},
        {SideLeft, {{BackLeft}, {FrontLeft}, {FrontCenter}}},
        {SideRight, {{BackRight}, {FrontRight}, {FrontCenter}}},
        {BackLeft, {{SideLeft}, {FrontLeft}, {FrontCenter}}},
        {BackRight, {{SideRight}, {FrontRight}, {FrontCenter}}},
        {BackCenter, {{BackLeft, BackRight}, {SideLeft, SideRight}, {FrontLeft, FrontRight}, {FrontCenter}}},
        {TopFrontLeft, {{FrontLeft}, {FrontCenter}}},
        {TopFrontRight, {{FrontRight}, {FrontCenter}}},
    };
    return table;
}

int32_t indexOf(const ChannelsVector& channels, Channels channel)
{
    const auto found = std::find(channels.begin(), channels.end(), channel);
    return found == channels.end() ? -1 : static_cast<int32_t>(found - channels.begin());
}

bool contains(const ChannelsVector& channels, Channels channel)
{
    return indexOf(channels, channel) >= 0;
}

void fold(Channels from, int32_t input, const ChannelsVector& output, ChannelsMap& map)
{
    for (const Fold& f : folds())
    {
        if (f.from != from) continue;
        for (const std::vector<Channels>& group : f.choices)
        {
            if (!std::all_of(group.begin(), group.end(), [&](Channels c) { return contains(output, c); }))
                continue;
            for (Channels to : group)
                map[to].mixed.push_back({input, foldWeight});
            return;
        }
    }
}

} // namespace

void initChannelsMap(const ChannelsVector& input, const ChannelsVector& output, ChannelsMap& map)
{
    map.clear();
    for (Channels channel : output)
    {
        if (channel == UnknownChannel || map.count(channel)) continue;
        ChannelMixState& state = map[channel];
        const int32_t source = indexOf(input, channel);
        if (source >= 0) state.direct.push_back({source, 1.0f});
    }
    for (std::size_t i = 0; i < input.size(); ++i)
        if (input[i] != UnknownChannel && !contains(output, input[i]))
            fold(input[i], static_cast<int32_t>(i), output, map);

    const auto centre = map.find(FrontCenter);
    const int32_t left = indexOf(input, FrontLeft), right = indexOf(input, FrontRight);
    if (centre != map.end() && centre->second.direct.empty() && centre->second.mixed.empty() &&
        left >= 0 && right >= 0)
        centre->second.mixed = {{left, derivedCentreWeight}, {right, derivedCentreWeight}};
}

} // namespace ZolAudio
