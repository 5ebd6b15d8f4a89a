/*
 * Declares capability queries that take a device ID, not a card, so code holding an ID can choose
 * formats and routing before it configures anything. Yes-or-no answers come back as bool, and
 * counts and the HDMI version as UWord.
 */
#ifndef NTV2_DEVICEFEATURES_H
#define NTV2_DEVICEFEATURES_H

#include <ntv2/Enums.h>

// What a board model can do, by its device ID.
bool NTV2DeviceHasBiDirectionalSDI(NTV2DeviceID id);
UWord NTV2DeviceGetNumVideoOutputs(NTV2DeviceID id);
UWord NTV2DeviceGetNumVideoChannels(NTV2DeviceID id);
bool NTV2DeviceCanDoDualLink(NTV2DeviceID id);
// Asks about one output, so a board may answer differently for each connector.
bool NTV2DeviceCanDo3GOut(NTV2DeviceID id, UWord output);
UWord NTV2DeviceGetHDMIVersion(NTV2DeviceID id);
bool NTV2DeviceCanDoHDMIOutStereo(NTV2DeviceID id);
bool NTV2DeviceCanDoWidget(NTV2DeviceID id, NTV2WidgetID widget);
UWord NTV2DeviceGetNumHDMIVideoOutputs(NTV2DeviceID id);
UWord NTV2DeviceGetMaxAudioChannels(NTV2DeviceID id);
bool NTV2DeviceCanDoAudio96K(NTV2DeviceID id);
bool NTV2DeviceCanDoVideoFormat(NTV2DeviceID id, NTV2VideoFormat format);
bool NTV2DeviceCanDoFrameBufferFormat(NTV2DeviceID id, NTV2FrameBufferFormat format);
UWord NTV2DeviceGetNumFrameStores(NTV2DeviceID id);
bool NTV2DeviceCanDoHDMIHDROut(NTV2DeviceID id);
bool NTV2DeviceCanDo425Mux(NTV2DeviceID id);
bool NTV2DeviceCanDo8KVideo(NTV2DeviceID id);

#endif
