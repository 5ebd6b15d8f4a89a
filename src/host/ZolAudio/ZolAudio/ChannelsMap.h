#ifndef ZOLAUDIO_CHANNELSMAP_H
#define ZOLAUDIO_CHANNELSMAP_H

#include "ZolAudio/Channels.h"

#include <cstdint>
#include <map>
#include <vector>

namespace ZolAudio {

// One input channel's share of an output channel.
struct ChannelWeight
{
    int32_t input;  // position in the input channel list, from 0
    float weight;
};

// How one output channel is made: the sum of weight x input sample over both lists.
struct ChannelMixState
{
    std::vector<ChannelWeight> direct; // the same channel in the input
    std::vector<ChannelWeight> mixed;  // other input channels folded in, or a derived centre
};

typedef std::map<Channels, ChannelMixState> ChannelsMap;

// Replaces `map` with one entry per identified output channel:
// - an output channel present in the input takes it at weight 1;
// - an input channel missing from the output is folded, at -3 dB (0.7071),
//   into its nearest output on the same side (side and back channels into
//   each other, then into front left/right, then centre; left of centre and
//   top front into front left/right, then centre), the centre into front
//   left and right, front left/right into the centre (mono), back centre
//   into the back, side or front pair, else the centre; LFE is dropped;
// - a centre output with no source gets half of front left and half of
//   front right when the input has both.
// Unidentified channels take no part; their outputs stay silent.
void initChannelsMap(const ChannelsVector& input, const ChannelsVector& output, ChannelsMap& map);

} // namespace ZolAudio

#endif
