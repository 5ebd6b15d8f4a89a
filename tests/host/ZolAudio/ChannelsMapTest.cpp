#include <ZolAudio/Audio.h>

#include <gtest/gtest.h>
#include <cmath>

using namespace ZolAudio;

namespace {

// Mixes one sample frame through the map, as a reader does.
std::vector<float> mix(const ChannelsMap& map, const ChannelsVector& output, const std::vector<float>& input)
{
    std::vector<float> result;
    for (Channels channel : output)
    {
        float sum = 0.0f;
        const auto entry = map.find(channel);
        if (entry != map.end())
        {
            for (const ChannelWeight& w : entry->second.direct) sum = std::fma(w.weight, input[w.input], sum);
            for (const ChannelWeight& w : entry->second.mixed) sum = std::fma(w.weight, input[w.input], sum);
        }
        result.push_back(sum);
    }
    return result;
}

const float h = 0.70710678f; // -3 dB

} // namespace

TEST(ChannelsMap, MixesBetweenLayouts)
{
    const struct { Layout in; Layout out; std::vector<float> input; std::vector<float> expected; } cases[] = {
        // identical layouts pass through
        {Stereo, Stereo, {0.25f, -0.5f}, {0.25f, -0.5f}},
        // stereo to 5.1: L, R direct, centre from both halves, the rest silent
        {Stereo, Layout5_1, {0.4f, 0.2f}, {0.4f, 0.2f, 0.3f, 0, 0, 0}},
        // 5.1 to stereo: centre and sides folded at -3 dB, LFE dropped
        {Layout5_1, Stereo, {0.1f, 0.2f, 0.3f, 0.9f, 0.4f, 0.5f}, {0.1f + h * 0.3f + h * 0.4f, 0.2f + h * 0.3f + h * 0.5f}},
        // mono to stereo and back
        {Mono, Stereo, {0.5f}, {h * 0.5f, h * 0.5f}},
        {Stereo, Mono, {0.5f, 0.25f}, {h * 0.75f}},
        // 7.1 to 5.1 (side): the back channels join the sides
        {Layout7_1, Layout5_1, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 7 + h * 5, 8 + h * 6}},
        // 6.1 to quad: centre over the front pair, back centre over the back
        // pair, the sides into the back
        {Layout6_1, Quad, {1, 2, 3, 4, 5, 6, 7}, {1 + h * 3, 2 + h * 3, h * 5 + h * 6, h * 5 + h * 7}},
    };
    for (const auto& c : cases)
    {
        ChannelsMap map;
        const ChannelsVector out = layoutChannels(c.out);
        initChannelsMap(layoutChannels(c.in), out, map);
        const std::vector<float> result = mix(map, out, c.input);
        ASSERT_EQ(result.size(), c.expected.size());
        for (std::size_t i = 0; i < result.size(); ++i)
            EXPECT_NEAR(result[i], c.expected[i], 1e-6) << c.in << " -> " << c.out << " channel " << i;
    }
}

TEST(ChannelsMap, EntriesNameInputPositions)
{
    ChannelsMap map{{BackCenter, {}}};
    initChannelsMap({FrontRight, FrontLeft, UnknownChannel}, {FrontLeft, FrontRight, UnknownChannel}, map);
    ASSERT_EQ(map.size(), 2u); // replaced; no entry for the unidentified output
    ASSERT_EQ(map[FrontLeft].direct.size(), 1u);
    EXPECT_EQ(map[FrontLeft].direct[0].input, 1);
    EXPECT_EQ(map[FrontLeft].direct[0].weight, 1.0f);
    EXPECT_EQ(map[FrontRight].direct[0].input, 0);
    EXPECT_TRUE(map[FrontLeft].mixed.empty());
}
