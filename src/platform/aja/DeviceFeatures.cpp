// Board-model features, answered from the first scripted board of that model.
#include <ntv2/DeviceFeatures.h>
#include <ntv2/ScriptedBoards.h>

namespace {

// Answers questions about a board model by looking through the scripted boards for its id on each
// call, so the answers follow a later setBoards(). Each public function passes feature() a small
// reader for one fact, and feature() applies it to what featuresOf() finds. If two boards share an
// id, the first in the list speaks for both.
const NTV2Script::Features* featuresOf(NTV2DeviceID id)
{
    for (const NTV2Script::Board& board : NTV2Script::boards())
        if (board.id == id) return &board.features;
    return nullptr;
}

// The reader runs only when the model was found; otherwise T() gives false or 0, so an unknown
// model looks like one without the feature.
template <typename T, typename Read> T feature(NTV2DeviceID id, Read read)
{
    const NTV2Script::Features* features = featuresOf(id);
    return features ? T(read(*features)) : T();
}

} // namespace

using F = NTV2Script::Features;

bool NTV2DeviceHasBiDirectionalSDI(NTV2DeviceID id)
{
    return feature<bool>(id, [](const F& f) { return f.bidirectionalSDI; });
}

UWord NTV2DeviceGetNumVideoOutputs(NTV2DeviceID id)
{
    return feature<UWord>(id, [](const F& f) { return f.outputs; });
}

UWord NTV2DeviceGetNumVideoChannels(NTV2DeviceID id)
{
    return feature<UWord>(id, [](const F& f) { return f.channels; });
}

bool NTV2DeviceCanDoDualLink(NTV2DeviceID id)
{
    return feature<bool>(id, [](const F& f) { return f.dualLink; });
}

bool NTV2DeviceCanDo3GOut(NTV2DeviceID id, UWord output)
{
    // Outputs count from zero: with f.outputs at 2, outputs 0 and 1 can pass and 2 cannot.
    return feature<bool>(id, [output](const F& f) { return f.out3G && output < f.outputs; });
}

UWord NTV2DeviceGetHDMIVersion(NTV2DeviceID id)
{
    return feature<UWord>(id, [](const F& f) { return f.hdmiVersion; });
}

bool NTV2DeviceCanDoHDMIOutStereo(NTV2DeviceID id)
{
    return feature<bool>(id, [](const F& f) { return f.hdmiStereo; });
}

bool NTV2DeviceCanDoWidget(NTV2DeviceID id, NTV2WidgetID widget)
{
    return feature<bool>(id, [widget](const F& f) {
        // Only these two widgets can be present; any other id fails the comparison and gives
        // false.
        return widget == NTV2_WgtCSC1 ? f.converter : widget == NTV2_Wgt4KDownConverter && f.downConverter4K;
    });
}

UWord NTV2DeviceGetNumHDMIVideoOutputs(NTV2DeviceID id)
{
    return feature<UWord>(id, [](const F& f) { return f.hdmiOutputs; });
}

UWord NTV2DeviceGetMaxAudioChannels(NTV2DeviceID id)
{
    return feature<UWord>(id, [](const F& f) { return f.audioChannels; });
}

bool NTV2DeviceCanDoAudio96K(NTV2DeviceID id)
{
    return feature<bool>(id, [](const F& f) { return f.audio96K; });
}

bool NTV2DeviceCanDoVideoFormat(NTV2DeviceID id, NTV2VideoFormat format)
{
    // An empty set means no limit, so every format is accepted, but only for a model that was
    // found.
    return feature<bool>(id, [format](const F& f) { return f.videoFormats.empty() || f.videoFormats.count(format); });
}

bool NTV2DeviceCanDoFrameBufferFormat(NTV2DeviceID id, NTV2FrameBufferFormat format)
{
    // The same rule as for video formats: list nothing to allow all, or one format to shut out the
    // rest.
    return feature<bool>(id, [format](const F& f) { return f.bufferFormats.empty() || f.bufferFormats.count(format); });
}

UWord NTV2DeviceGetNumFrameStores(NTV2DeviceID id)
{
    return feature<UWord>(id, [](const F& f) { return f.frameStores; });
}

bool NTV2DeviceCanDoHDMIHDROut(NTV2DeviceID id)
{
    return feature<bool>(id, [](const F& f) { return f.hdrOut; });
}

bool NTV2DeviceCanDo425Mux(NTV2DeviceID id)
{
    return feature<bool>(id, [](const F& f) { return f.mux425; });
}

bool NTV2DeviceCanDo8KVideo(NTV2DeviceID id)
{
    return feature<bool>(id, [](const F& f) { return f.video8K; });
}
