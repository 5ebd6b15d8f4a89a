// Scanning an opened movie: which streams become tracks, their decoders, the
// container's metadata and chapters, then the movie's description.
#include <FFmpeg/ContextPool.h>
#include "MovieFFMpegIO.h"
#include "MovieFFMpegReader.h"
#include "SafeNumbers.h"

#include <ZolExc/Exception.h>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <utility>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

// Equals wantsVideo | wantsAudio (0x4 | 0x10), so a file whose extension is not in the format list
// may give both pictures and sound.
constexpr unsigned int unlistedExtensionBits = 0x14;
constexpr unsigned int wantsVideo = 0x4;
constexpr unsigned int wantsAudio = 0x10;

// Cuts the directory off first, so a dot in a folder name does not count: "/shots.v2/clip" gives
// an empty string, "/shots.v2/clip.mov" gives "mov". Case is kept.
std::string extensionOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = last.rfind('.');
    return dot == std::string::npos ? std::string() : last.substr(dot + 1);
}

} // namespace

// Groups the streams by size or by language and channel count, flags the wanted ones, opens their
// decoders as tracks, then fills m_info and the attributes from the tracks that opened. Throws
// when none did.
void MovieFFMpegReader::initializeAll()
{
    // With no stream listed yet, probing must come first or the loop below would see nothing.
    // Otherwise the listed streams are classified before probing can add to them.
    const bool probedFirst = formatContext->nb_streams == 0;
    if (probedFirst) findStreamInfo();

    const unsigned int streamCount = formatContext->nb_streams;
    std::vector<bool> videoWanted(streamCount, false), audioWanted(streamCount, false);
    std::map<std::string, std::set<int>> audioCounts;                          // language: channel counts
    std::map<std::pair<std::string, int>, std::vector<unsigned>> audioStreams; // (language, count): streams
    std::map<std::pair<int, int>, std::vector<unsigned>> videoStreams;         // (height, width): streams
    std::string chosenLanguage = "und";
    bool audioSeen = false;
    int largestHeight = 0, largestWidth = 0;
    bool jpeg2000 = false;

    for (unsigned i = 0; i < streamCount; ++i)
    {
        const AVCodecParameters* parameters = formatContext->streams[i]->codecpar;
        if (parameters->codec_type == AVMEDIA_TYPE_AUDIO)
        {
            audioSeen = true;
            const std::string language = streamLang(int(i));
            const int channels = parameters->ch_layout.nb_channels;
            audioCounts[language].insert(channels);
            // Follows the streams until one has the preferred language, then stays. With "eng"
            // preferred, fre, eng, ger ends at eng; fre, ger ends at ger, the last one heard.
            if (chosenLanguage != io->language()) chosenLanguage = language;
            std::vector<unsigned>& list = audioStreams[{language, channels}];
            // Of several streams with the same language and channel count only the first is kept,
            // except mono ones: six mono streams all become tracks, while a second stereo stream
            // is dropped.
            if (list.empty() || channels == 1) list.push_back(i);
        }
        else if (parameters->codec_type == AVMEDIA_TYPE_VIDEO)
        {
            videoStreams[{parameters->height, parameters->width}].push_back(i);
            largestHeight = std::max(largestHeight, parameters->height);
            largestWidth = std::max(largestWidth, parameters->width);
            // One JPEG 2000 stream sets this for the whole movie, so it affects every video track
            // opened below.
            if (parameters->codec_id == AV_CODEC_ID_JPEG2000 ||
                std::string(avcodec_get_name(parameters->codec_id)) == "jpeg2000")
                jpeg2000 = true;
        }
    }
    if (!probedFirst) findStreamInfo();
    // Probing may find streams the container did not list: they are not chosen.
    videoWanted.resize(formatContext->nb_streams, false);
    audioWanted.resize(formatContext->nb_streams, false);

    // Held in a local so that find() and end() refer to the same map.
    const auto formats = io->getFormats();
    const auto format = formats.find(extensionOf(m_filename));
    const unsigned int bits = format == formats.end() ? unlistedExtensionBits : format->second.second;

    // All streams matching both maxima are taken: two of 1920x1080 are both chosen, a 160x90 one
    // beside them is not. Without video the key is {0, 0} and operator[] yields an empty list.
    if (bits & wantsVideo)
        for (unsigned i : videoStreams[{largestHeight, largestWidth}]) videoWanted[i] = true;
    if (audioSeen && (bits & wantsAudio))
    {
        const std::set<int>& counts = audioCounts[chosenLanguage];
        if (!counts.empty())
        {
            // Stereo wins; failing that the smallest count, as the set is sorted: {1, 2, 6} gives
            // 2, {1, 6} gives 1.
            const int count = counts.count(2) ? 2 : *counts.begin();
            for (unsigned i : audioStreams[{chosenLanguage, count}]) audioWanted[i] = true;
        }
    }

    collectPlaybackTiming(videoWanted, audioWanted);

    // The decoders stay reserved until the description is complete: the
    // description reads them, so the pool must not free them meanwhile.
    std::vector<std::unique_ptr<ContextPool::Reservation>> reservations;
    for (unsigned i = 0; i < videoWanted.size(); ++i)
    {
        if (!videoWanted[i] && !audioWanted[i]) continue;
        reservations.push_back(std::make_unique<ContextPool::Reservation>(this, int(i)));
        AVStream* stream = formatContext->streams[i];
        const std::string trackPrefix = "Track" + std::to_string(i);
        if (audioWanted[i])
        {
            auto track = std::make_unique<AudioTrack>();
            // A sound stream that cannot be opened is dropped and the scan goes on with the
            // others.
            if (!openAVCodec(int(i), track->codecContext, nullptr)) continue;
            track->streamIndex = int(i);
            audioTracks.push_back(std::move(track));
            snagMetadata(stream->metadata, trackPrefix, &movieAttributes());
            continue;
        }
        auto track = std::make_unique<VideoTrack>();
        track->isJPEG2000 = jpeg2000;
        // A failed decoder drops the track, except in a JPEG 2000 movie, where it stays and
        // codecContext may be null.
        if (!openAVCodec(int(i), track->codecContext, &track->hardware) && !jpeg2000) continue;
        track->streamIndex = int(i);
        // Numbered by the tracks kept, not by stream index, so a dropped stream leaves no gap. The
        // copy below is needed because std::move empties `track` before the view is named.
        track->name = "track " + std::to_string(videoTracks.size() + 1);
        const std::string name = track->name;
        videoTracks.push_back(std::move(track));
        if (jpeg2000) continue;
        ZolFB::FBInfo::ViewInfo view;
        view.name = name;
        m_info.views.push_back(view);
        m_info.viewNames.push_back(name);
        snagMetadata(stream->metadata, trackPrefix, &movieAttributes());
    }

    if (videoTracks.empty() && audioTracks.empty()) throw ZolExc::Exception("Unable to find a media track.");
    snagMetadata(formatContext->metadata, "Movie", &movieAttributes());

    m_info.video = false;
    // The picture size for a movie with sound only. Set first, so that whatever initializeVideo
    // writes replaces it.
    m_info.width = m_info.uncropWidth = 800;
    m_info.height = m_info.uncropHeight = 120;
    if (!videoTracks.empty()) initializeVideo(largestHeight, largestWidth);

    m_info.chapters.resize(formatContext->nb_chapters);
    const double rate = m_info.fps;
    const double first = m_info.start;
    for (unsigned i = 0; i < formatContext->nb_chapters; ++i)
    {
        const AVChapter* chapter = formatContext->chapters[i];
        const double base = av_q2d(chapter->time_base);
        ChapterInfo& info = m_info.chapters[i];
        // Seconds times rate, counted from the first frame: at 24 fps with start 1, a chapter from
        // 0 to 5000 in units of 1/1000 s gives 1 and 121.
        info.first = clampToInt(base * double(chapter->start) * rate + first);
        info.last = clampToInt(base * double(chapter->end) * rate + first);
        // The next chapter may begin on this very frame, so 121 becomes 120. The limit check keeps
        // the subtraction from overflowing a clamped value.
        if (i + 1 < formatContext->nb_chapters && info.last > std::numeric_limits<int>::min()) info.last -= 1;
        const AVDictionaryEntry* title = av_dict_get(chapter->metadata, "title", nullptr, 0);
        info.title = title && title->value[0] ? title->value : "Chapter" + std::to_string(i);
        snagMetadata(chapter->metadata, "Chapter" + std::to_string(i), &movieAttributes());
    }

    if (!audioTracks.empty()) initializeAudio();
    movieAttributes().newAttribute<std::string>("Audio", audioTracks.empty() ? "No" : "Yes");

    if (videoTracks.empty())
    {
        finishTrackFBAttrs(&movieAttributes(), "");
        return;
    }
    // Runs after the chapters and the "Audio" attribute are stored, so that each track receives
    // the complete movie set before its own values are added.
    for (const auto& track : videoTracks)
    {
        movieAttributes().appendAttributesAndPrefixTo(&track->attributes, "");
        addVideoFBAttrs(track.get());
    }
    videoTracks.front()->attributes.copyAttributesTo(&movieAttributes());
}

} // namespace ZolMovie
