#ifndef MOVIEFFMPEG_AUDIOCHANNELMAP_H
#define MOVIEFFMPEG_AUDIOCHANNELMAP_H

#include <ZolAudio/Channels.h>
#include <ZolAudio/ChannelsMap.h>
#include <cstdint>

namespace ZolMovie {
namespace FFmpeg {

// How a reader delivers audio for one output layout: the output channels of a
// sample frame and, when the movie's channels differ, how each is mixed.
struct AudioChannelMap
{
    ZolAudio::ChannelsMap mix;       // empty: channels are delivered as decoded
    ZolAudio::ChannelsVector channels;
    int32_t channelCount = 0;        // floats written per sample frame by one track
    ZolAudio::Layout layout = ZolAudio::UnknownLayout;
};

} // namespace FFmpeg
} // namespace ZolMovie

#endif
