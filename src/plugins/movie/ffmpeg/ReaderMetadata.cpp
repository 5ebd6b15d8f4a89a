// Container, stream and chapter tags as attributes; the first frame and the
// timecode; the picture orientation; frame types and stream languages.
#include "MovieFFMpegIO.h"
#include "MovieFFMpegReader.h"
#include "Report.h"
#include "SafeNumbers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <set>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

// Entries must be lower case, because snagMetadata lowers a tag's name before it looks here.
const std::set<std::string> skippedTags = {"language",     "duration",      "vendor_id",        "major_brand",
                                           "handler_name", "minor_version", "compatible_brands"};

// The position is the numeric value of FFmpeg's picture type, so the order is fixed.
// snagVideoFrameType checks the range against these eight entries.
const char* const pictureTypeNames[] = {"None",    "I Frame",  "P Frame",  "B Frame",
                                        "S Frame", "SI Frame", "SP Frame", "BI Frame"};

// The demuxer's name is a comma-separated list of formats that contains "mov", so it is searched
// rather than compared.
bool isQuickTime(const AVFormatContext* format) { return format->iformat && std::strstr(format->iformat->name, "mov"); }

// A rate FFmpeg's timecode parser accepts: a positive numerator and denominator.
bool usableRate(AVRational rate) { return rate.num > 0 && rate.den > 0; }

// A rate that counts pictures rather than clock ticks: from one to below a
// thousand per second (Matroska's millisecond time base gives 1000, MPEG's
// 90000).
bool plausibleFrameRate(AVRational rate)
{
    // The usable test comes first, so the division never sees a zero denominator. 24000/1001,
    // about 23.976, passes.
    return usableRate(rate) && av_q2d(rate) >= 1.0 && av_q2d(rate) < 1000.0;
}

} // namespace

// Stores each tag under the prefix with only its first letter in upper case: with prefix "Movie",
// a tag "TITLE" becomes "Movie/Title".
void MovieFFMpegReader::snagMetadata(AVDictionary* tags, std::string prefix, ZolFB::FrameBuffer* target)
{
    const AVDictionaryEntry* tag = nullptr;
    // An empty key with the ignore-suffix flag matches every entry, and passing the previous entry
    // back moves on to the next.
    while ((tag = av_dict_get(tags, "", tag, AV_DICT_IGNORE_SUFFIX)))
    {
        std::string name = tag->key;
        // The cast matters because tolower is undefined for negative values, which a plain char
        // can hold for non-ASCII bytes.
        for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
        if (skippedTags.count(name)) continue;
        if (!name.empty()) name[0] = char(std::toupper(static_cast<unsigned char>(name[0])));
        target->newAttribute<std::string>(prefix + "/" + name, tag->value);
    }
}

// QuickTime files give their average frame rate. For other containers the time base is inverted,
// so 1/24 becomes 24/1.
AVRational MovieFFMpegReader::getTimecodeRate(AVStream* stream, AVFormatContext* format)
{
    if (isQuickTime(format)) return stream->avg_frame_rate;
    return AVRational{stream->time_base.den, stream->time_base.num};
}

AVRational MovieFFMpegReader::timecodeRate(AVStream* stream, AVRational movieRate) const
{
    const AVRational own = getTimecodeRate(stream, formatContext);
    // A stream without a known rate, such as 0/0, also falls back to the movie's rate.
    return plausibleFrameRate(own) ? own : movieRate;
}

// Picks the first frame number from a stream's timecode, else the container's, else the start
// time. It also sets the start offset and the movie timecode, which decodeIndex and
// setFrameTimecode rely on.
int64_t MovieFFMpegReader::getFirstFrame(AVRational frameRate)
{
    const double rate = frameRate.den ? double(frameRate.num) / frameRate.den : 0.0;
    // The start time is in microseconds. At 25 frames per second, 2000000 gives 50.49 and so frame
    // 50; a start of 0 gives 0.
    const int64_t a = clampToInt64(rate * double(timestampOrZero(formatContext->start_time)) / 1000000.0 + 0.49);
    startFrameOffset = std::max<int64_t>(a, 0);

    // Cleared first, so that a timecode from an earlier call cannot be taken for this one's
    // result.
    movieTimecode.reset();
    // A timecode that does not parse leaves the first frame as it is.
    const auto parse = [&](const AVDictionaryEntry* entry, AVRational countRate) {
        AVTimecode timecode{};
        if (!usableRate(countRate) ||
            av_timecode_init_from_string(&timecode, countRate, entry->value, formatContext) < 0)
            return;
        populateTimecodeMetadata(entry, timecode);
        movieTimecode = timecode;
    };
    // The loop does not stop at the first match: when several streams have a timecode that parses,
    // the last one decides.
    for (unsigned i = 0; i < formatContext->nb_streams; ++i)
    {
        AVStream* stream = formatContext->streams[i];
        if (const AVDictionaryEntry* reel = av_dict_get(stream->metadata, "reel_name", nullptr, 0))
            movieAttributes().newAttribute<std::string>("Timecode/ReelName", reel->value);
        if (const AVDictionaryEntry* entry = av_dict_get(stream->metadata, "timecode", nullptr, 0))
            parse(entry, timecodeRate(stream, frameRate));
    }
    // The start is a frame count: 01:00:00:00 at 24 frames per second is 86400.
    if (movieTimecode) return movieTimecode->start;

    const AVDictionaryEntry* entry = av_dict_get(formatContext->metadata, "timecode", nullptr, 0);
    if (entry && entry->value[0])
    {
        const unsigned streams = formatContext->nb_streams;
        // The container's timecode has no stream of its own, so the last stream supplies the rate,
        // or the movie's rate when there are no streams.
        parse(entry, streams > 0 ? timecodeRate(formatContext->streams[streams - 1], frameRate) : frameRate);
        if (movieTimecode) return movieTimecode->start;
    }
    // Numbering begins at 1 when there is no start offset, while the stored offset stays 0.
    return std::max<int64_t>(a, 1);
}

void MovieFFMpegReader::populateTimecodeMetadata(const AVDictionaryEntry* entry, const AVTimecode& timecode)
{
    ZolFB::FrameBuffer& attributes = movieAttributes();
    // Shows the text and its frame count together, for example "01:00:00:00 (86400)".
    attributes.newAttribute<std::string>("Timecode/Start",
                                         std::string(entry->value) + " (" + std::to_string(timecode.start) + ")");
    attributes.newAttribute<std::string>("Timecode/FrameRate", std::to_string(timecode.fps));
    std::string flags;
    if (timecode.flags & AV_TIMECODE_FLAG_DROPFRAME) flags += "Drop ";
    if (timecode.flags & AV_TIMECODE_FLAG_24HOURSMAX)
    {
        flags += "24-Hour Max Counter ";
        if (timecode.flags & AV_TIMECODE_FLAG_ALLOWNEGATIVE) flags += "Allow Negative";
    }
    else if (timecode.flags & AV_TIMECODE_FLAG_ALLOWNEGATIVE)
        flags += "Allow Negative";
    // Written even when no flag is set, as an empty text.
    attributes.newAttribute<std::string>("Timecode/Flags", flags);
}

// Finds the rotation from the "rotate" tag or else the display matrix, and stores it as an
// orientation plus the track's quarter-turn flag. initializeVideo compares the returned
// orientation between tracks.
int MovieFFMpegReader::snagOrientation(VideoTrack* track)
{
    const AVCodecContext* context = track->codecContext.get();
    AVStream* stream = formatContext->streams[track->streamIndex];
    const AVPixFmtDescriptor* descriptor = context ? av_pix_fmt_desc_get(context->pix_fmt) : nullptr;
    // Quarter turns are applied only to planar YUV without alpha. Without an open decoder the
    // format is unknown and counts as unsupported.
    const bool yuv = descriptor && (descriptor->flags & AV_PIX_FMT_FLAG_PLANAR) &&
                     !(descriptor->flags & (AV_PIX_FMT_FLAG_RGB | AV_PIX_FMT_FLAG_ALPHA));

    int angle = 0;
    if (const AVDictionaryEntry* rotate = av_dict_get(stream->metadata, "rotate", nullptr, 0))
        angle = std::atoi(rotate->value);
    else if (stream->nb_side_data == 0)
    {
        track->attributes.setOrientation(ZolFB::FrameBuffer::TOPLEFT);
        return ZolFB::FrameBuffer::TOPLEFT;
    }
    else
    {
        const auto* matrix =
            reinterpret_cast<const int32_t*>(av_stream_get_side_data(stream, AV_PKT_DATA_DISPLAYMATRIX, nullptr));
        // Side data may exist without a display matrix, which then means no rotation.
        const double rotation = matrix ? av_display_rotation_get(matrix) : 0.0;
        // A degenerate matrix gives NaN: no rotation.
        angle = clampToInt(std::isnan(rotation) ? 0.0 : std::round(rotation));
        // Brings negative angles into the positive range, so -90 becomes 270.
        if (rotation < 0) angle += 360;
        const std::string text = std::to_string(angle);
        // Storing the angle as a tag means that a later call takes the first branch and finds the
        // same value.
        if (av_dict_set(&stream->metadata, "rotate", text.c_str(), 0) < 0)
            std::cout << "ERROR: Unable to rotate video, unable to parse rotation metadata." << std::endl;
        else
            movieAttributes().newAttribute<std::string>("Rotation", text);
    }

    ZolFB::FrameBuffer::Orientation orientation = ZolFB::FrameBuffer::TOPLEFT;
    const bool quarterTurn = angle == 90 || angle == -270 || angle == 270 || angle == -90;
    // A turn of 270 is a quarter turn plus a half turn: rotate90 does the first and this
    // orientation the second. 90 needs only the flag, 180 only the orientation.
    if (angle == 270 || angle == -90 || angle == 180 || angle == -180) orientation = ZolFB::FrameBuffer::BOTTOMRIGHT;
    // initializeVideo and pictureFromFrame swap width and height by this flag, so it must be set
    // before either uses it.
    if (quarterTurn) track->rotate90 = yuv;
    track->attributes.setOrientation(orientation);
    if (quarterTurn && !yuv) report("Rotation only supported in YUV formats at this time", true);
    return orientation;
}

void MovieFFMpegReader::setFrameTimecode(VideoTrack* track, int index)
{
    if (!movieTimecode) return;
    // The timecode names the movie's first frame, which a start offset moves
    // past decode index 1.
    const int frame = clampToInt(double(index) - 1.0 - double(startFrameOffset));
    char text[AV_TIMECODE_STR_SIZE] = {};
    track->attributes.newAttribute<std::string>("Timecode", av_timecode_make_string(&*movieTimecode, text, frame));
}

std::string MovieFFMpegReader::snagVideoFrameType(VideoTrack* track)
{
    // A track without a frame yet counts as type 0, "None". Values outside the table become
    // "Unknown" instead of reading past its end.
    const int type = track->frame ? int(track->frame->pict_type) : 0;
    const std::string name = type >= 0 && type < 8 ? pictureTypeNames[type] : "Unknown";
    track->attributes.attribute<std::string>("FrameType")->setValue(name);
    return name;
}

std::string MovieFFMpegReader::streamLang(int streamIndex)
{
    const AVDictionaryEntry* language =
        av_dict_get(formatContext->streams[streamIndex]->metadata, "language", nullptr, 0);
    // "und" is the standard code for an undetermined language.
    return language ? language->value : "und";
}

// A stream of undetermined language fits whatever is asked for: for "eng", both "eng" and "und"
// pass and "fra" does not.
bool MovieFFMpegReader::correctLang(int streamIndex)
{
    const std::string language = streamLang(streamIndex);
    return language == io->getStringAttribute("language") || language == "und";
}

} // namespace ZolMovie
