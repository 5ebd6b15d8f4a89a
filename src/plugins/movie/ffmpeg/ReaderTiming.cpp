// The movie's frame range and rate, its picture and audio description, and
// the attributes of the description and of each video track.
#include <FFmpeg/ContextPool.h>
#include "MovieFFMpegIO.h"
#include "MovieFFMpegReader.h"
#include "Report.h"
#include "SafeNumbers.h"

#include <ZolExc/Throw.h>
#include <ZolUtil/Path.h>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>
#include <sstream>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

// Matched against the decoder's name in lower case, so entries must be lower case too. One match
// among the video tracks marks the whole movie as slow.
const std::set<std::string> slowAccessCodecs = {
    "3iv2",     "3ivd", "ap41",  "avc1",       "div1",      "div2", "div3",  "div4",     "div5",
    "div6",     "divx", "dnxhd", "dx50",       "h263",      "h264", "i263",  "iv31",     "iv32",
    "m4s2",     "mp42", "mp43",  "mp4s",       "mp4v",      "apv",  "mpeg4", "mpg1",     "mpg3",
    "mpg4",     "pim1", "png",   "s263",       "svq1",      "svq3", "u263",  "vc1",      "vc1_vdpau",
    "vc1image", "viv1", "wmv3",  "wmv3_vdpau", "wmv3image", "xith", "xvid",  "libdav1d", "prores"};

std::string lowerCase(std::string text)
{
    for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string printed(const char* format, double value)
{
    char buffer[64];
    // snprintf cuts the text at the buffer's size and always terminates it.
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

// One channel per letter of the pixel format's name (digits and repeats
// skipped). A name with too few letters (nv12) names the channels by role.
std::vector<std::string> channelNames(const AVPixFmtDescriptor* descriptor)
{
    const size_t count = descriptor->nb_components;
    std::vector<std::string> names;
    std::string used;
    for (const char* c = descriptor->name; *c && names.size() < count; ++c)
    {
        // For yuv420p this yields Y, U and V, and for rgb24 R, G and B; the loop ends as soon as
        // there is one name for each component.
        if (std::isdigit(static_cast<unsigned char>(*c)) || used.find(*c) != std::string::npos) continue;
        used += *c;
        names.emplace_back(1, char(std::toupper(static_cast<unsigned char>(*c))));
    }
    if (names.size() == count) return names;
    const bool rgb = descriptor->flags & AV_PIX_FMT_FLAG_RGB;
    const char* roles = count < 3 ? "YA" : rgb ? "RGBA" : "YUVA";
    names.clear();
    // The index stops at the last letter, so a format with more components than letters repeats it
    // instead of reading past the end.
    for (size_t i = 0; i < count; ++i) names.emplace_back(1, roles[std::min(i, std::strlen(roles) - 1)]);
    return names;
}

// The seconds from the container's first timestamp to its end. A Matroska
// segment's duration counts from time 0, so a start offset is part of it.
double containerSeconds(const AVFormatContext* format)
{
    const double duration = double(timestampOrZero(format->duration)) / 1000000.0;
    const double start = double(timestampOrZero(format->start_time)) / 1000000.0;
    // A start of 2 s in a duration of 10 s leaves 8 s. A start at or beyond the duration cannot be
    // part of it and is ignored.
    return start > 0 && start < duration ? duration - start : duration;
}

// The seconds a stream lasts: its own duration, else the container's.
double streamSeconds(const AVFormatContext* format, const AVStream* stream)
{
    const AVRational base = stream->time_base;
    // A duration of 256000 ticks at 1/12800 is 20 seconds. The base is checked because its
    // denominator is divided by.
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0 && base.num > 0 && base.den > 0)
        return double(stream->duration) * av_q2d(base);
    return containerSeconds(format);
}

} // namespace

bool MovieFFMpegReader::isImageFormat(const char* demuxerName)
{
    const std::string name = demuxerName ? demuxerName : "";
    // These demuxers read a single picture, which collectPlaybackTiming counts as one frame when
    // the stream gives no frame count.
    return name == "png_pipe" || name == "jpeg_pipe";
}

// Works out the frame range and rate from the wanted streams. Both lists are indexed by stream
// number and need an entry for each stream in the container.
void MovieFFMpegReader::collectPlaybackTiming(const std::vector<bool>& videoWanted,
                                              const std::vector<bool>& audioWanted)
{
    // Starting from 0/1 rather than 0/0 keeps the comparison below defined, so the first positive
    // rate replaces it.
    AVRational rate{0, 1};
    int64_t frameCount = 0;
    double videoDuration = 0.0, audioDuration = 0.0;

    for (unsigned i = 0; i < formatContext->nb_streams; ++i)
    {
        const AVStream* stream = formatContext->streams[i];
        // An unknown average rate of 0/0 divides to NaN, which fails the test just as zero does,
        // so the stream's base rate is used.
        const AVRational streamRate =
            av_q2d(stream->avg_frame_rate) > 0 ? stream->avg_frame_rate : stream->r_frame_rate;
        const double r = av_q2d(streamRate);
        const double b = av_q2d(stream->time_base);
        const double D = streamSeconds(formatContext, stream);

        int64_t n = stream->nb_frames;
        // Without a stored count the frames are estimated from length and rate. With a known time
        // base the product reduces to the same D * r + 0.5.
        if (n < 1 && D > 0 && r > 0) n = clampToInt(b > 0 ? D / (b * (1 / (b * r))) + 0.5 : D * r + 0.5);
        const int64_t E = clampToInt(r * D + 0.49);
        // The count implied by the duration caps the stored one. At 10 s and 25 frames per second
        // E is 250: a stored 300 is cut to 250, while a stored 240 stays.
        const int64_t F = (1 <= E && E <= n) ? E : n;
        int64_t c = stream->duration;
        // An unset duration is a large negative number in FFmpeg, so it also fails the test and is
        // derived from the seconds.
        if (c < 1 && D > 0 && b > 0) c = clampToInt64(D / b);
        const double H = b * double(c);

        if (audioWanted[i])
        {
            const int sampleRate = stream->codecpar->sample_rate;
            double length = 0.0;
            if (c > 0 && b > 0)
                length = H;
            else if (F > 0 && sampleRate > 0)
                length = double(F) / sampleRate;
            audioDuration = std::max(audioDuration, length);
        }
        if (videoWanted[i])
        {
            if (F > 0)
            {
                // Several video streams share one range, so the longest duration, the largest
                // count and the highest rate are kept, possibly from different streams.
                videoDuration = std::max(videoDuration, H);
                frameCount = std::max(frameCount, F);
                if (r > av_q2d(rate)) rate = streamRate;
            }
            else if (isImageFormat(formatContext->iformat->name))
            {
                frameCount = 1;
                videoDuration = 1.0;
            }
        }
    }

    double duration = videoDuration;
    // Without a video length the longest wanted audio stream decides, then the container.
    if (duration == 0.0) duration = audioDuration > 0 ? audioDuration : containerSeconds(formatContext);
    // Written as a negation so that NaN is refused as well as zero and negative values.
    if (!(duration > 0)) ZolExc::throwWith("Could not determine playback timing: ", m_filename);
    if (frameCount == 0)
    {
        // With no video frames the default rate divides the duration into frames: 10 s at 24 gives
        // 240.
        const double fps = io->defaultFPS();
        frameCount = clampToInt64(duration * fps);
        rate = AVRational{clampToInt(fps), 1};
    }
    if (frameCount <= 0) ZolExc::throwWith("Unable to locate frames: ", m_filename);

    // Besides the number, this call sets the start offset and the movie timecode, so it must run
    // before frames are requested.
    const int64_t first = getFirstFrame(rate);
    m_info.start = clampToInt(double(first));
    // The end is inclusive: a first frame of 1001 and 100 frames give 1100. The sum is made in
    // double so that it cannot overflow.
    m_info.end = clampToInt(double(first) + double(frameCount) - 1);
    m_info.inc = 1;
    // Keeps three decimals: 24000/1001 becomes 23.976.
    m_info.fps = float(double(clampToInt64(av_q2d(rate) * 1000)) / 1000);
}

// Describes the movie's pictures from its first video track, after checking all tracks for
// orientation and slow access. There must be at least one video track. The height parameter comes
// before the width.
void MovieFFMpegReader::initializeVideo(int largestHeight, int largestWidth)
{
    bool slow = false;
    for (size_t k = 0; k < videoTracks.size(); ++k)
    {
        VideoTrack* track = videoTracks[k].get();
        const AVCodecContext* context = track->codecContext.get();
        if (context && slowAccessCodecs.count(lowerCase(context->codec->name)))
            slow = true;
        else if (ZolUtil::pathIsURL(m_filename))
            slow = true;
        // This call also sets the track's quarter-turn flag, which the size calculation below
        // needs.
        const auto orientation = ZolFB::FrameBuffer::Orientation(snagOrientation(track));
        // The movie description holds a single orientation, so tracks that differ cannot be
        // described together.
        if (k > 0 && orientation != m_info.orientation)
            throw ZolExc::Exception("Streams/Tracks with mixed rotations are unsupported");
        m_info.orientation = orientation;
        movieAttributes().setOrientation(orientation);
    }
    if (slow) movieAttributes().newAttribute<std::string>("Note", "Movie Has Slow Random Access");
    // decodeImageAtFrame reads this to decode forward across a group of pictures instead of
    // seeking.
    m_info.slowRandomAccess = slow;

    // A JPEG 2000 track whose decoder did not open has nothing more to tell.
    const VideoTrack* first = videoTracks.front().get();
    const AVCodecContext* context = first->codecContext.get();
    if (!context) return;

    const AVPixFmtDescriptor* descriptor = av_pix_fmt_desc_get(context->pix_fmt);
    // The same depth test as in pictureFromFrame, so the announced type agrees with the delivered
    // pixels.
    const auto type = descriptor->comp[0].depth - descriptor->comp[0].shift > 8 ? ZolFB::FrameBuffer::USHORT
                                                                                : ZolFB::FrameBuffer::UCHAR;
    m_info.numChannels = descriptor->nb_components;
    m_info.dataType = type;
    m_info.channelInfos.clear();
    for (const std::string& name : channelNames(descriptor)) m_info.channelInfos.push_back({name, type});

    const int cw = context->width, ch = context->height;
    double aspect = av_q2d(formatContext->streams[first->streamIndex]->sample_aspect_ratio);
    int width = largestWidth, height = largestHeight;
    if ((cw >= 1 && largestWidth > cw) || (ch >= 1 && largestHeight > ch))
    {
        // An anamorphic decoder: the stream's size is the display size.
        if (largestHeight >= 1 && aspect <= 0 && cw >= 1 && ch >= 1)
            aspect = (double(largestWidth) / largestHeight) / (double(cw) / ch);
        // Reached when one side is larger than the decoder's and the other smaller, which a
        // stretched display width does not explain.
        if (largestWidth < cw || largestHeight < ch)
        {
            std::ostringstream message;
            message << "Expected resolution " << largestWidth << "x" << largestHeight << " but found " << cw << "x"
                    << ch << ". Updating to new dimensions.";
            report(message.str(), true);
        }
        // The buffers are filled from the decoder's picture, so its size is the one that counts.
        width = cw;
        height = ch;
    }
    else if (largestHeight == 0)
    {
        width = cw;
        height = ch;
    }
    m_info.pixelAspect = float(aspect > 0 ? aspect : 1.0);
    // Swapped only now, since the comparisons above are with the decoder's unturned size.
    if (first->rotate90) std::swap(width, height);
    m_info.width = m_info.uncropWidth = width;
    m_info.height = m_info.uncropHeight = height;
    m_info.uncropX = m_info.uncropY = 0;
    m_info.video = true;
}

// Checks that the audio tracks agree and records the sound description. Each track must still have
// its open decoder, because the loop reads it before letting it go.
void MovieFFMpegReader::initializeAudio()
{
    int rate = 0, count = 0;
    double duration = 0.0;
    AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;
    std::string language, codecName;
    ZolAudio::ChannelsVector channels;
    bool visited = false;

    // Runs from the last track to the first and overwrites the values each time, so the
    // description that remains is the first track's.
    for (auto t = audioTracks.rbegin(); t != audioTracks.rend(); ++t)
    {
        AudioTrack* track = t->get();
        const AVCodecContext* context = track->codecContext.get();
        // The first track visited has nothing to be compared with; each later one is checked
        // against its neighbour, which makes all of them equal.
        if (visited && context->sample_rate != rate)
            throw ZolExc::Exception("Audio sample rate must match for each track!");
        if (visited && context->ch_layout.nb_channels != count)
            throw ZolExc::Exception("Audio channel count must match for each track!");
        visited = true;
        rate = context->sample_rate;
        count = context->ch_layout.nb_channels;
        track->channelCount = count;

        const AVStream* stream = formatContext->streams[track->streamIndex];
        duration = streamSeconds(formatContext, stream);
        sampleFormat = context->sample_fmt;
        language = streamLang(track->streamIndex);
        codecName = context->codec->long_name ? context->codec->long_name : "";
        channels = idAudioChannels(context->ch_layout, count);

        // Audio decoders are opened again by the first audio request.
        ContextPool::flushContext(this, track->streamIndex);
        track->codecContext.reset();
    }

    ZolFB::FrameBuffer& attributes = movieAttributes();
    // 10 s at 48000 Hz gives 480000 samples; a negative result counts as none.
    const int64_t totalSamples = std::max<int64_t>(0, clampToInt64(duration * rate + 0.49));
    m_info.audioSampleRate = rate;
    // 44100 is shown as "44.1 kHz".
    attributes.newAttribute<std::string>("AudioSamplingRate", printed("%g kHz", rate / 1000.0));
    attributes.newAttribute<std::string>("AudioSamples", std::to_string(totalSamples));
    attributes.newAttribute<std::string>("AudioBitsPerSample",
                                         std::to_string(8 * av_get_bytes_per_sample(sampleFormat)));
    const char* formatName = av_get_sample_fmt_name(sampleFormat);
    attributes.newAttribute<std::string>("AudioSampleFormat", formatName ? formatName : "");
    attributes.newAttribute<std::string>("AudioCodec", codecName);
    attributes.newAttribute<std::string>("AudioLanguage", language);
    m_info.languages.push_back(language);

    multipleMonoTracks = audioTracks.size() > 1 && count == 1;
    int totalChannels = count;
    if (!canConvertAudioChannels())
    {
        // Without conversion the channels of all tracks stand side by side: four mono tracks make
        // four channels. The first layout of that size names them, and channels it does not cover
        // are marked unknown.
        totalChannels = count * int(audioTracks.size());
        const std::vector<ZolAudio::Layout> layouts = ZolAudio::channelLayouts(size_t(totalChannels));
        channels = layouts.empty() ? ZolAudio::ChannelsVector() : ZolAudio::layoutChannels(layouts.front());
        channels.resize(size_t(totalChannels), ZolAudio::UnknownChannel);
    }
    m_info.audioChannels = channels;

    std::ostringstream summary;
    summary << totalChannels << " total (" << audioTracks.size() << " tracks)";
    for (ZolAudio::Channels channel : channels) summary << "\n" << ZolAudio::channelString(channel);
    attributes.newAttribute<std::string>("AudioChannels", summary.str());

    attributes.deleteAttribute("PixelAspectRatio");
    m_info.audio = true;
}

// Needs the pixel aspect from initializeVideo and the range and rate from collectPlaybackTiming,
// so both must have run before.
void MovieFFMpegReader::addVideoFBAttrs(VideoTrack* track)
{
    snagVideoFrameType(track);
    snagVideoColorInformation(track);
    track->attributes.setPixelAspectRatio(m_info.pixelAspect);
    if (const AVCodecContext* context = track->codecContext.get())
    {
        const char* format = av_get_pix_fmt_name(context->pix_fmt);
        // An unknown format has a null name, from which a string must not be built.
        track->attributes.newAttribute<std::string>("VideoPixelFormat", format ? format : "");
        track->attributes.newAttribute<std::string>("VideoCodec",
                                                    context->codec->long_name ? context->codec->long_name : "");
    }
    track->attributes.newAttribute<std::string>("VideoTracks", std::to_string(videoTracks.size()));
    finishTrackFBAttrs(&track->attributes, track->name);
}

// Adds the attributes that depend on the movie's range. With frames 1001 to 1100 at 25 per second
// the duration reads "100 frames, 4 sec".
void MovieFFMpegReader::finishTrackFBAttrs(ZolFB::FrameBuffer* target, std::string name)
{
    std::ostringstream fps;
    fps << m_info.fps;
    target->newAttribute<std::string>("FPS", fps.str());
    // Widened before the subtraction so that a range near the limits of int cannot overflow.
    const int64_t frames = int64_t(m_info.end) - m_info.start + 1;
    std::ostringstream duration;
    // A rate of zero shows as 0 seconds instead of dividing by it.
    duration << frames << " frames, " << (m_info.fps > 0 ? double(frames) / m_info.fps : 0.0) << " sec";
    target->newAttribute<std::string>("Duration", duration.str());
    // The view is the track's name, the same text that a request's view list is matched against.
    if (!name.empty()) target->newAttribute<std::string>("View", name);
    target->newAttribute<std::string>("File", m_filename);
    target->newAttribute<std::string>("Sequence", m_filename);
}

} // namespace ZolMovie
