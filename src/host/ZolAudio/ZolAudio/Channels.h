#ifndef ZOLAUDIO_CHANNELS_H
#define ZOLAUDIO_CHANNELS_H

#include <string>
#include <vector>

namespace ZolAudio {

// Loudspeaker positions. The values are fixed: plug-ins store and compare them.
enum Channels
{
    UnknownChannel = 0,
    FrontLeft = 1666,
    FrontRight = 2089,
    FrontCenter = 3755,
    LowFrequency = 4235,
    BackLeft = 5762,
    BackRight = 6185,
    FrontLeftOfCenter = 7831,
    FrontRightOfCenter = 8555,
    BackCenter = 9899,
    SideLeft = 10882,
    SideRight = 11305,
    TopFrontLeft = 12930,
    TopFrontRight = 13353
};

// The channels of one sample frame, in order.
class ChannelsVector : public std::vector<Channels>
{
  public:
    using std::vector<Channels>::vector;

    // The same channels in the same order.
    static bool identical(const ChannelsVector& a, const ChannelsVector& b);
};

// Channel layouts. The numbers are fixed (devices name layouts by number).
enum Layout
{
    UnknownLayout = 0,   // no channels
    Mono = 1,            // C
    Stereo = 2,          // L R
    Layout2_1 = 3,       // L R LFE
    Layout3_0 = 4,       // L R C
    Quad = 5,            // L R BL BR
    Layout5_0 = 6,       // L R C SL SR
    Layout5_1 = 7,       // L R C LFE SL SR
    Layout5_1Back = 8,   // L R C LFE BL BR
    Layout6_1 = 9,       // L R C LFE BC SL SR
    Layout7_0 = 10,      // L R C SL SR BL BR
    Layout7_1SDDS = 11,  // L R C LFE BL BR LoC RoC
    Layout7_1 = 12,      // L R C LFE BL BR SL SR
    Layout4_0 = 13,      // L R C BC
    Layout9 = 14,        // 7.1 and BC
    Layout9_1 = 15,      // 7.1 and TFL TFR
    // 16 to 37: 11 to 32 channels: L R C LFE BL BR SL SR TFL TFR BC LoC RoC
    // as far as they go, then unidentified channels.
    Layout11 = 16,
    Layout32 = 37
};

// The layouts with `count` channels, preferred first (empty when none).
std::vector<Layout> channelLayouts(std::size_t count);
// The channels of a layout (empty for an unknown value).
ChannelsVector layoutChannels(Layout layout);
// The layout whose channels are exactly these, or UnknownLayout.
Layout channelLayout(const ChannelsVector& channels);
// A short name: "Left", "Right", "Center", "LFE", ... "Unknown" for others.
std::string channelString(Channels channel);

} // namespace ZolAudio

#endif
