// Opening a movie for writing: container, encoders, the request's frames,
// timing and audio layout, chapters and the output file.
#include "ErrorText.h"
#include "MovieFFMpegIO.h"
#include "MovieFFMpegWriter.h"
#include "Report.h"

#include <ZolAudio/Channels.h>
#include <ZolExc/Throw.h>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

// Time bases of the common rates: (rate, frame duration, time scale).
struct TimeBaseRow
{
    // Matched with a tolerance of 0.01. The exact rate is timeScale / duration: 24 is 2400/100,
    // and 29.97 is 30000/1001, about 29.97003.
    double fps;
    int duration;
    int timeScale;
};

const TimeBaseRow timeBaseRows[] = {
    {60, 100, 6000},  {59.94, 100, 5994}, {50, 100, 5000},         {30, 100, 3000},         {29.97, 1001, 30000},
    {25, 100, 2500},  {24, 100, 2400},    {23.98, 1000, 23976},    {23.97599, 1000, 23976},
};

// Other rates are kept to the thousandth: time scale = rate x 1000 over a
// duration of 1000, so 12.5 is exactly 12500/1000.
constexpr int otherRateDuration = 1000;

// A rate whose time scale fits FFmpeg's int and is at least one tick.
bool usableRate(double fps)
{
    // The lower bound is where rounding still gives a time scale of 1: 0.0005 fps is 0.5, rounded
    // up to 1, while 0.0004 fps would round to 0 and is refused. Infinite and NaN rates fail the
    // first test.
    return std::isfinite(fps) && fps * otherRateDuration >= 0.5 && fps * otherRateDuration <= double(INT_MAX);
}

// The text after the last dot of the path's last component; empty without one.
std::string extensionOf(const std::string& path)
{
    // Without a slash find_last_of() gives npos, and npos + 1 is 0, so the whole path is the name.
    // A dot in a directory does not count: "a.b/clip" has no extension.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || name == "." || name == "..") return "";
    return name.substr(dot + 1);
}

// Even sizes for H.264: 4n+1 goes down, 4n+3 up; if both are then 4n+2, the
// width grows by 2.
int evenSize(int value)
{
    // For example 1921 becomes 1920 and 1919 also becomes 1920; even values pass unchanged.
    if (value % 4 == 1) return value - 1;
    if (value % 4 == 3) return value + 1;
    return value;
}

} // namespace

// The pointer is kept and open() asks it for formats and allowed codecs, so it must still be valid
// then.
MovieFFMpegWriter::MovieFFMpegWriter(const MovieFFMpegIO* io) : m_io(io) {}

MovieFFMpegWriter::~MovieFFMpegWriter()
{
    if (m_container) abandon();
}

// Either the movie is open on return or the partial state has gone through abandon() and the
// exception continues. The steps can therefore throw at any point without cleaning up. The
// returned info is the adjusted one: rate, size, audio layout and pixel type may differ from what
// was passed in.
MovieInfo MovieFFMpegWriter::open(const MovieInfo& info, const std::string& path, const Movie::WriteRequest& request)
{
    // Outside the try block on purpose: refusing a second open must not abandon the write that is
    // in progress.
    if (m_container) ZolExc::throwWith("The movie writer for '", m_filename, "' is open already");
    try
    {
        openSteps(info, path, request);
    }
    catch (...)
    {
        abandon();
        throw;
    }
    return m_info;
}

// The order matters. The container fixes the output format that the codec choice needs, the codec
// names steer collectWriteInfo(), and its time base is needed by the tracks and chapters. The
// output file is opened last, so a request refused by an earlier step does not reach openOutput().
void MovieFFMpegWriter::openSteps(const MovieInfo& info, const std::string& path, const Movie::WriteRequest& request)
{
    m_info = MovieWriter::open(info, path, request);
    if (m_info.video)
    {
        if (m_request.fps != 0.0f) m_info.fps = m_request.fps;
        // Checked before collectWriteInfo() turns the rate into an int time scale.
        if (!usableRate(m_info.fps)) ZolExc::throwWith("Unsupported frame rate: ", m_info.fps);
    }

    // FFmpeg's log level is shared by the whole process, not by this writer alone. The debug
    // level, when chosen, replaces the info level.
    if (m_request.verbose) av_log_set_level(AV_LOG_INFO);
    if (reallyVerbose()) av_log_set_level(AV_LOG_DEBUG);

    std::string extension = extensionOf(path);
    // The lookup below must describe the container that was really made: for an unknown extension
    // that is MOV.
    if (!createContainer()) extension = "mov";

    const MovieFFMpegIO::FormatTable formats = m_io->getFormats();
    const auto format = formats.find(extension);
    // Also refuses formats that FFmpeg could guess but that the table does not list.
    if (format == formats.end()) ZolExc::throwWith("Unsupported format: ", extension);
    const unsigned int bits = format->second.second;
    // A track needs both a container that takes it and a source that has it.
    m_video = (bits & MovieFFMpegIO::TakesVideo) != 0 && m_info.video;
    m_audio = (bits & MovieFFMpegIO::TakesAudio) != 0 && m_info.audio;

    std::string videoCodec, audioCodec;
    // Only the name of a medium that is written gets filled in; the other stays empty.
    validateCodecs(videoCodec, audioCodec);
    collectWriteInfo(videoCodec, audioCodec);
    applyFormatParameters();

    if (m_video)
    {
        // Stereo adds two video tracks with the same codec. The first leaves the pending options
        // in place, so the second can be set up in the same way.
        if (m_request.stereo) addTrack(true, videoCodec, false);
        addTrack(true, videoCodec, true);
    }
    if (m_audio) addTrack(false, audioCodec, true);

    addChapters();
    // All tracks have had their turn, so what is left matched none of them. This is reported, and
    // the write goes on.
    for (const auto& option : m_pendingOptions) report("Could not match option: '" + option.first + "'", true);
    openOutput();
}

// Returns false when the file name gave no format and MOV was used instead.
bool MovieFFMpegWriter::createContainer()
{
    const AVOutputFormat* guessed = av_guess_format(nullptr, m_filename.c_str(), nullptr);
    if (!guessed) report("Could not deduce output format from file extension using MOV", true);
    if (avformat_alloc_output_context2(&m_container, guessed, guessed ? nullptr : "mov", m_filename.c_str()) < 0)
        ZolExc::throwWith("Unable to create output format");
    // Borrowed from the container; the codec choice and the tracks read its flags and default
    // codecs.
    m_outputFormat = m_container->oformat;
    // Files a muxer opens itself (segments, a second pass) are local files too.
    m_container->protocol_whitelist = av_strdup("file");
    if (!m_container->protocol_whitelist) ZolExc::throwWith("Unable to create output format");
    return guessed != nullptr;
}

// The candidates are in order of preference: the request's codec, a fixed default, then the
// container's own default. A container without a default yields the name "none", which finds no
// encoder and is passed over.
void MovieFFMpegWriter::validateCodecs(std::string& videoCodec, std::string& audioCodec)
{
    if (m_video)
        videoCodec = getWriterCodec(
            "video", {m_request.videoCodec, "mjpeg", avcodec_get_name(m_outputFormat->video_codec)});
    if (m_audio)
        audioCodec = getWriterCodec(
            "audio", {m_request.audioCodec, "pcm_s16be", avcodec_get_name(m_outputFormat->audio_codec)});
}

// The first candidate is the user's choice: if it is set but unusable, this throws with the reason
// and does not quietly take another codec. The others are defaults, tried in order.
std::string MovieFFMpegWriter::getWriterCodec(const std::string& kind, const std::vector<std::string>& candidates) const
{
    const AVMediaType medium = kind == "video" ? AVMEDIA_TYPE_VIDEO : AVMEDIA_TYPE_AUDIO;
    enum Verdict { Usable, Refused, Missing, NotInContainer };
    const auto judge = [&](const std::string& name) {
        if (!m_io->codecIsAllowed(name, false)) return Refused;
        const AVCodec* codec = avcodec_find_encoder_by_name(name.c_str());
        // An encoder of the other medium counts as missing, so an audio codec cannot be taken for
        // a video track.
        if (!codec || codec->type != medium) return Missing;
        // FFmpeg answers 0 for a known "no" and a negative value when it cannot tell. The latter
        // is accepted.
        return avformat_query_codec(m_outputFormat, codec->id, 0) != 0 ? Usable : NotInContainer;
    };

    if (!candidates.empty() && !candidates.front().empty())
    {
        const std::string& name = candidates.front();
        switch (judge(name))
        {
        case Usable: return name;
        case Refused: ZolExc::throwWith("Unsupported codec: ", name);
        case Missing: ZolExc::throwWith("Invalid ", kind, " codec: ", name);
        case NotInContainer: ZolExc::throwWith("Format does not support codec: ", name);
        }
    }
    // Starts at 1 because the request's candidate is dealt with above.
    for (size_t i = 1; i < candidates.size(); ++i)
        if (!candidates[i].empty() && judge(candidates[i]) == Usable) return candidates[i];
    ZolExc::throwWith("Failed to determine codec for ", kind);
}

// Fixes the frame list, time base, picture size and audio layout before any track is made. One
// frame lasts m_frameDuration / m_timeScale seconds.
void MovieFFMpegWriter::collectWriteInfo(const std::string& videoCodec, const std::string& audioCodec)
{
    if (m_info.video)
    {
        collectOutputFrames();

        int duration = 0, timeScale = 0;
        bool autoresize = false;
        std::string* movflags = nullptr;
        // A repeated name keeps its last value. The loop variables are references because movflags
        // may point into the list.
        for (auto& [name, value] : m_request.parameters)
        {
            if (name == "duration") duration = std::atoi(value.c_str());
            if (name == "timescale") timeScale = std::atoi(value.c_str());
            if (name == "libx264autoresize") autoresize = true;
            if (name == "of:movflags") movflags = &value;
        }
        // "faststart" becomes "faststart|write_colr", which setOption() splits at the bar. The
        // pointer into the list stays valid because emplace_back(), which may move the elements,
        // runs only when there is no pointer.
        if (videoCodec == "libx264")
        {
            if (movflags)
                *movflags += "|write_colr";
            else
                m_request.parameters.emplace_back("of:movflags", "write_colr");
        }

        // A time base given by the request must be positive in both parts.
        if (duration > 0 && timeScale > 0)
        {
            m_frameDuration = duration;
            m_timeScale = timeScale;
        }
        else
        {
            const double f = m_info.fps;
            const auto row = std::find_if(std::begin(timeBaseRows), std::end(timeBaseRows),
                                          [f](const TimeBaseRow& r) { return std::fabs(f - r.fps) < 0.01; });
            m_frameDuration = row != std::end(timeBaseRows) ? row->duration : otherRateDuration;
            // A rate without a row, such as 48, gives a duration of 1000 and a time scale of
            // 48000.
            m_timeScale = row != std::end(timeBaseRows) ? row->timeScale : int(std::lround(f * otherRateDuration));
        }

        if (autoresize)
        {
            m_info.width = evenSize(m_info.width);
            m_info.height = evenSize(m_info.height);
            // For example 1278x718 has both sides at 4n+2 and becomes 1280x718.
            if (m_info.width % 4 == 2 && m_info.height % 4 == 2) m_info.width += 2;
        }
    }
    // Must come before the AAC clock below, which divides by the sample rate set here: at 48000
    // the clock starts at -1024/48000, about -0.0213 seconds.
    if (m_info.audio) collectAudioLayout();
    // The encoder's priming samples come before the first chunk.
    if (audioCodec == "aac") m_audioClock = -1024.0 / m_info.audioSampleRate;
}

void MovieFFMpegWriter::collectOutputFrames()
{
    m_outputFrames.clear();
    if (!m_request.useFrameList)
    {
        // A zero or negative increment would keep the loop from ending, so it counts as 1.
        const int step = std::max(1, m_info.inc);
        // The wide counter cannot overflow when the range ends near INT_MAX. Frames 1 to 10 by 3
        // give 1, 4, 7, 10; an end before the start gives none.
        for (long long f = m_info.start; f <= m_info.end; f += step) m_outputFrames.push_back(int(f));
        return;
    }
    bool outside = false;
    // The request's order and repeated frames are kept.
    for (int f : m_request.frames)
    {
        if (f >= m_info.start && f <= m_info.end)
            m_outputFrames.push_back(f);
        else
            outside = true;
    }
    if (outside) report("Ignoring frames that are out of input range", true);
}

// Replaces the source's channels and rate in m_info by those to be written, which
// setUpAudioCodec() then reads.
void MovieFFMpegWriter::collectAudioLayout()
{
    const long long count =
        m_request.audioChannels != 0 ? m_request.audioChannels : (long long)m_info.audioChannels.size();
    // Zero and negative counts skip the call, since a negative one would turn into a huge size_t,
    // and end in the error below.
    const std::vector<ZolAudio::Layout> layouts =
        count > 0 ? ZolAudio::channelLayouts(size_t(count)) : std::vector<ZolAudio::Layout>();
    if (layouts.empty()) ZolExc::throwWith("No audio channel layout for ", count, " channels");
    const double rate = m_request.audioRate != 0.0 ? m_request.audioRate : m_info.audioSampleRate;
    // The encoder takes the rate as an int and uses 1/rate as its time base, so it must be at
    // least 1 and fit an int.
    if (!std::isfinite(rate) || rate < 1.0 || rate > double(INT_MAX))
        ZolExc::throwWith("Unsupported audio rate: ", rate);
    m_info.audioChannels = ZolAudio::layoutChannels(layouts.front());
    m_info.audioSampleRate = rate;
}

void MovieFFMpegWriter::addChapters()
{
    // Chapters are counted in frames: without pictures there is no time base for them.
    if (m_info.chapters.empty() || m_timeScale <= 0) return;
    // Room for all chapters is reserved, though those outside the range are skipped; nb_chapters
    // counts the ones added.
    AVChapter** chapters = static_cast<AVChapter**>(
        av_realloc_f(m_container->chapters, m_info.chapters.size(), sizeof(AVChapter*)));
    // av_realloc_f() frees the old array when it fails, so the container must forget it to avoid a
    // second free.
    if (!chapters)
    {
        m_container->chapters = nullptr;
        m_container->nb_chapters = 0;
        report("Unable to add chapters", true);
        return;
    }
    m_container->chapters = chapters;
    const int first = m_info.start, last = m_info.end;
    for (size_t i = 0; i < m_info.chapters.size(); ++i)
    {
        const ChapterInfo& chapter = m_info.chapters[i];
        // Skips chapters wholly outside the written range; the others are cut to it.
        if (chapter.first > last || chapter.last < first) continue;
        // Positions are relative to the first frame, and the end is the frame after the chapter.
        // In a range of 101 to 200, chapter 121 to 150 gives 20 and 50. A chapter that reaches the
        // last frame ends at that frame: 99.
        addChapter(int(i), std::max(int64_t(chapter.first) - first, int64_t(0)),
                   (chapter.last < last ? int64_t(chapter.last) + 1 : int64_t(last)) - first, chapter.title);
    }
}

// Expects a free slot in the array that addChapters() reserved. The container owns the chapter
// once it is stored; a failed allocation loses this chapter alone.
void MovieFFMpegWriter::addChapter(int id, int64_t start, int64_t end, const std::string& title)
{
    AVChapter* chapter = static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter)));
    if (!chapter)
    {
        report("Unable to create chapter.", true);
        return;
    }
    // Half-frame units: chapter boundaries fall in the middle of frames.
    chapter->id = id;
    // Start frame 20 is stored as 41 half frames. At 24 fps the unit is 100/4800 seconds, so 41
    // units are frame 20.5, about 0.854 seconds.
    chapter->time_base = AVRational{m_frameDuration, 2 * m_timeScale};
    chapter->start = 2 * start + 1;
    chapter->end = 2 * end + 1;
    av_dict_set(&chapter->metadata, "title", title.c_str(), 0);
    m_container->chapters[m_container->nb_chapters++] = chapter;
}

void MovieFFMpegWriter::openOutput()
{
    // Such a muxer does its own file handling, so there is nothing to open and m_createdFile is
    // left as it was.
    if (m_outputFormat->flags & AVFMT_NOFILE) return;
    // Only the local file of that name: no pipe, no network.
    const std::string url = "file:" + m_filename;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int result =
        avio_open2(&m_container->pb, url.c_str(), AVIO_FLAG_WRITE, &m_container->interrupt_callback, &options);
    // avio_open2() leaves the options it did not use in the dictionary, so it is freed on success
    // and on failure.
    av_dict_free(&options);
    if (result < 0) ZolExc::throwWith("Could not open '", m_filename, "'. ", avErr2Str(result));
    // Set only after the open has succeeded, so a failed open does not claim the file.
    m_createdFile = true;
}

} // namespace ZolMovie
