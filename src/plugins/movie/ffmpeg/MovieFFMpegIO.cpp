/*
 * Presents FFmpeg to the host as a movie format plug-in: it sets up the library, lists the
 * containers and creates readers and writers. Settings live in the base class's attributes, and
 * readers come back to this object for them and for the codec policy while opening decoders.
 */
#include "MovieFFMpegIO.h"

#include "FFmpegHeaders.h"
#include "LogFilter.h"
#include "MovieFFMpegReader.h"
#include "MovieFFMpegWriter.h"

#include <memory>
#include <sstream>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

constexpr unsigned int videoContainer = 0x3F;
constexpr unsigned int audioContainer = 0x33;
constexpr unsigned int bruteForceBit = 0x80;

// FFmpeg packs a version as major, minor and micro from the high bits down, the lower two taking 8
// bits each: 0x3A0C64 gives "58.12.100".
std::string version(unsigned int packed)
{
    std::ostringstream text;
    text << AV_VERSION_MAJOR(packed) << "." << AV_VERSION_MINOR(packed) << "." << AV_VERSION_MICRO(packed);
    return text.str();
}

} // namespace

MovieFFMpegIO::MovieFFMpegIO(CodecPolicy policy, bool bruteForce, int codecThreads, std::string language,
                             double defaultFPS)
    : MovieIO("MovieFFMpeg", "v2"), m_codecPolicy(policy)
{
    // getFormats reads bruteForce back from its attribute, so the attributes come before the
    // containers are registered.
    setIntAttribute("bruteForce", bruteForce ? 1 : 0);
    setIntAttribute("codecThreads", codecThreads);
    setStringAttribute("language", language);
    setDoubleAttribute("defaultFPS", defaultFPS);

    avformat_network_init();
    // The callback and level belong to the whole process, not to this object. At this level
    // avLogCallback drops informational messages.
    av_log_set_callback(avLogCallback);
    av_log_set_level(AV_LOG_WARNING);

    registerContainers();
}

MovieFFMpegIO::~MovieFFMpegIO() = default;

int MovieFFMpegIO::bruteForce() const { return getIntAttribute("bruteForce"); }
int MovieFFMpegIO::codecThreads() const { return getIntAttribute("codecThreads"); }
std::string MovieFFMpegIO::language() const { return getStringAttribute("language"); }
double MovieFFMpegIO::defaultFPS() const { return getDoubleAttribute("defaultFPS"); }

bool MovieFFMpegIO::codecIsAllowed(std::string name, bool forDecoding) const
{
    return m_codecPolicy(name, forDecoding);
}

MovieFFMpegIO::FormatTable MovieFFMpegIO::getFormats() const
{
    // The extra bit is added to every entry: 0x3F becomes 0xBF for video and 0x33 becomes 0xB3 for
    // audio.
    const unsigned int extra = bruteForce() ? bruteForceBit : 0;
    const unsigned int v = videoContainer | extra;
    const unsigned int a = audioContainer | extra;
    return {
        {"avi", {"Audio Video Interleave", v}},
        {"flv", {"Flash Video", v}},
        {"gif", {"Graphics Interchange Format", v}},
        {"m3u8", {"M3U8 Stream Metadata", v}},
        {"m4v", {"iTunes Video Format (from MPEG-4)", v}},
        {"mkv", {"Matroska Video", v}},
        {"mov", {"Quicktime Movie", v}},
        {"mp4", {"MPEG-4 Movie Container", v}},
        {"mpg", {"MPEG Format", v}},
        {"mxf", {"Material eXchange Format", v}},
        {"aif", {"Apple AIFF audio file", a}},
        {"aifc", {"Apple AIFC compressed audio file", a}},
        {"aiff", {"Apple AIFF audio file", a}},
        {"au", {"SUN Micosystems audio file", a}},
        {"mp3", {"MPEG-3 Audio Container", a}},
        {"ogg", {"Ogg audio file", a}},
        {"snd", {"NeXT audio file", a}},
        {"wav", {"Microsoft WAVE audio file", a}},
    };
}

std::string MovieFFMpegIO::about() const
{
    // These macros are fixed at build time, so the text names the headers compiled against, not
    // the libraries loaded.
    return "ffmpeg: avformat version " + version(LIBAVFORMAT_VERSION_INT) + ", avcodec version " +
           version(LIBAVCODEC_VERSION_INT) + ", avutil version " + version(LIBAVUTIL_VERSION_INT) +
           ", swscale version " + version(LIBSWSCALE_VERSION_INT);
}

// The new object is handed over and not kept here. It uses this one through the pointer, so this
// one must outlive it.
MovieReader* MovieFFMpegIO::movieReader() const { return new MovieFFMpegReader(this); }
MovieWriter* MovieFFMpegIO::movieWriter() const { return new MovieFFMpegWriter(this); }

void MovieFFMpegIO::getMovieInfo(const std::string& path, MovieInfo& info) const
{
    MovieFFMpegReader reader(this);
    // The qualified name calls the base class's open, whatever the derived class declares. If it
    // throws, `info` is left unchanged.
    reader.MovieReader::open(path, MovieInfo(), Movie::ReadRequest());
    info = reader.info();
    reader.close();
}

} // namespace ZolMovie
