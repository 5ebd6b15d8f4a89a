#ifndef ZOLAUDIO_AUDIO_H
#define ZOLAUDIO_AUDIO_H

// Everything of the audio library.
#include "ZolAudio/AudioBuffer.h"
#include "ZolAudio/Channels.h"
#include "ZolAudio/ChannelsMap.h"
#include "ZolAudio/Format.h"

#endif
