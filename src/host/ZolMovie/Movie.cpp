/*
 * Supplies the defaults that a concrete movie inherits. Presence of sound and pictures is answered
 * from m_info, named attributes go to a typed value store, and audio requests are met with silence
 * shaped by m_info or, where that is blank, by the last audioConfigure() call. A subclass fills
 * m_info and overrides what it can really deliver.
 */
#include <ZolMovie/Movie.h>

#include <cmath>

namespace ZolMovie {

Movie::~Movie() = default;

bool Movie::hasAudio() const { return m_info.audio; }
bool Movie::hasVideo() const { return m_info.video; }
bool Movie::canConvertAudioRate() const { return false; }
bool Movie::canConvertAudioChannels() const { return false; }

void Movie::attributesAtFrame(const ReadRequest&, FrameBufferVector&) {}

size_t Movie::audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer)
{
    const double rate = m_info.audioSampleRate > 0 ? m_info.audioSampleRate : m_audioConfiguration.rate;
    // A negative duration or margin counts as zero. With 0.5 s at 48000 and a margin of 10 this
    // gives 24000 + 20 = 24020 sample frames.
    const double span = std::max(0.0, request.duration) * rate + 2.0 * std::max(0, request.margin);
    const size_t samples = static_cast<size_t>(std::llround(span));
    // The movie's own channels win; the configured layout stands in when it lists none.
    ZolAudio::ChannelsVector channels = m_info.audioChannels.empty()
                                            ? ZolAudio::layoutChannels(m_audioConfiguration.layout)
                                            : m_info.audioChannels;
    buffer.reconfigure(samples, channels, rate, request.startTime, 0);
    buffer.zero();
    return samples;
}

void Movie::audioConfigure(const AudioConfiguration& configuration) { m_audioConfiguration = configuration; }
void Movie::flush() {}
Movie* Movie::clone() const { return nullptr; }
void Movie::invalidateFileSystemInfo() {}

bool Movie::getBoolAttribute(const std::string& name) const { return m_values.get<bool>(name); }
void Movie::setBoolAttribute(const std::string& name, bool value) { m_values.set<bool>(name, value); }
int Movie::getIntAttribute(const std::string& name) const { return m_values.get<int>(name); }
void Movie::setIntAttribute(const std::string& name, int value) { m_values.set<int>(name, value); }
std::string Movie::getStringAttribute(const std::string& name) const { return m_values.get<std::string>(name); }
void Movie::setStringAttribute(const std::string& name, const std::string& value) { m_values.set<std::string>(name, value); }
double Movie::getDoubleAttribute(const std::string& name) const { return m_values.get<double>(name); }
void Movie::setDoubleAttribute(const std::string& name, double value) { m_values.set<double>(name, value); }

} // namespace ZolMovie
