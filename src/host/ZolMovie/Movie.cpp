#include <ZolMovie/Movie.h>

#include <cmath>

namespace ZolMovie {

namespace {

template <typename Map>
typename Map::mapped_type lookup(const Map& map, const std::string& name)
{
    auto i = map.find(name);
    return i == map.end() ? typename Map::mapped_type() : i->second;
}

} // namespace

Movie::~Movie() = default;

bool Movie::hasAudio() const { return m_info.audio; }
bool Movie::hasVideo() const { return m_info.video; }
bool Movie::canConvertAudioRate() const { return false; }
bool Movie::canConvertAudioChannels() const { return false; }

void Movie::attributesAtFrame(const ReadRequest&, FrameBufferVector&) {}

size_t Movie::audioFillBuffer(const AudioReadRequest& request, ZolAudio::AudioBuffer& buffer)
{
    const double rate = m_info.audioSampleRate > 0 ? m_info.audioSampleRate : m_audioConfiguration.rate;
    const double span = std::max(0.0, request.duration) * rate + 2.0 * std::max(0, request.margin);
    const size_t samples = static_cast<size_t>(std::llround(span));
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

bool Movie::getBoolAttribute(const std::string& name) const { return lookup(m_bools, name); }
void Movie::setBoolAttribute(const std::string& name, bool value) { m_bools[name] = value; }
int Movie::getIntAttribute(const std::string& name) const { return lookup(m_ints, name); }
void Movie::setIntAttribute(const std::string& name, int value) { m_ints[name] = value; }
std::string Movie::getStringAttribute(const std::string& name) const { return lookup(m_strings, name); }
void Movie::setStringAttribute(const std::string& name, const std::string& value) { m_strings[name] = value; }
double Movie::getDoubleAttribute(const std::string& name) const { return lookup(m_doubles, name); }
void Movie::setDoubleAttribute(const std::string& name, double value) { m_doubles[name] = value; }

} // namespace ZolMovie
