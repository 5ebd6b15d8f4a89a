// Request parameters of a movie write: container metadata, timecode, reel
// name, and FFmpeg options of the container, the muxer and the encoders.
#include "MovieFFMpegWriter.h"
#include "Report.h"

#include <ZolExc/Throw.h>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

const std::set<std::string> metadataKeys = {
    "album",   "album_artist", "artist", "author", "comment", "composer", "copyright",
    "description", "encoder", "episode_id", "genre", "grouping", "lyrics", "network",
    "rotate",  "show",         "synopsis", "title", "track",  "year"};

// True for an exact match as well, since the prefix may be the whole text.
bool startsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

// The options object of a muxer's or encoder's private data, or null when it has none.
void* privateOptions(void* privateData, const AVClass* privateClass)
{
    // A null result makes the callers skip the option lookup, so the request's option stays in the
    // pending list and is not applied to an object without an option table.
    return privateData && privateClass ? privateData : nullptr;
}

// Reads the number at the start of the text and ignores what follows: "12abc" gives 12. Text
// without a number gives 0, and so does a number that T cannot hold, such as "3000000000" for int.
template <typename T>
T parsed(const std::string& text)
{
    std::istringstream in(text);
    T value = 0;
    in >> value;
    return in.fail() ? T(0) : value;
}

} // namespace

void MovieFFMpegWriter::setMetadata(const std::string& name, const std::string& value)
{
    // With flags 0 an entry of the same name is replaced, so a repeated parameter keeps its last
    // value.
    if (av_dict_set(&m_container->metadata, name.c_str(), value.c_str(), 0) < 0)
        ZolExc::throwWith("Unable to set ", name, " from: '", value, "'");
}

// Sends each request parameter to one destination: metadata, the reel name, an option set at once,
// or m_pendingOptions for the encoders. It runs after createContainer(), whose container it fills,
// and after collectWriteInfo(), which may add "of:movflags". It must run before addTrack(), which
// reads the reel name and the pending options.
void MovieFFMpegWriter::applyFormatParameters()
{
    // Remember whether the parameters gave these two entries, so that the request's own fields at
    // the end do not overwrite them.
    bool comment = false, copyright = false;
    for (const auto& [name, value] : m_request.parameters)
    {
        // collectWriteInfo() reads the duration, timescale and libx264autoresize parameters
        // itself. Without this skip they would end up pending and be reported as unmatched.
        if (startsWith(name, "output/") || startsWith(name, "duration") || startsWith(name, "timescale") ||
            startsWith(name, "libx264autoresize"))
            continue;
        if (name == "timecode")
        {
            std::string text = value;
            // A value without a colon is a frame number and is converted at the movie's rate: "48"
            // at 24 fps becomes "00:00:02:00". A value with a colon is stored as it stands.
            if (value.find(':') == std::string::npos)
            {
                AVTimecode timecode;
                char buffer[AV_TIMECODE_STR_SIZE] = {};
                if (av_timecode_init(&timecode, av_d2q(m_info.fps, INT_MAX), 0, 0, nullptr) < 0)
                    ZolExc::throwWith("Unable to set timecode from: '", value, "'");
                text = av_timecode_make_string(&timecode, buffer, std::atoi(value.c_str()));
            }
            if (av_dict_set(&m_container->metadata, "timecode", text.c_str(), 0) < 0)
                ZolExc::throwWith("Unable to set timecode from: '", value, "'");
            continue;
        }
        if (name == "reelname")
        {
            // Kept for addTrack(), which writes it to the metadata of each video stream and not to
            // the container.
            m_reelName = value;
            continue;
        }
        if (metadataKeys.count(name))
        {
            setMetadata(name, value);
            comment = comment || name == "comment";
            copyright = copyright || name == "copyright";
            continue;
        }
        // "f:" names the container context's own options, "of:" the muxer's.
        void* target = nullptr;
        std::string option;
        if (startsWith(name, "f:"))
        {
            target = m_container;
            option = name.substr(2);
        }
        else if (startsWith(name, "of:"))
        {
            target = privateOptions(m_container->priv_data, m_outputFormat->priv_class);
            option = name.substr(3);
        }
        // A null unit looks for real options and not for the named constants of a flag option;
        // flags 0 keeps the search to this object, without its children.
        const AVOption* found = target ? av_opt_find(target, option.c_str(), nullptr, 0, 0) : nullptr;
        if (found && setOption(found, target, value)) continue;
        // Reached by unknown names and by values that setOption() refused. An "f:" or "of:" name
        // left here matches no encoder prefix either, so openSteps() reports it at the end.
        m_pendingOptions[name] = value;
    }
    if (!comment) setMetadata("comment", m_request.comment);
    if (!copyright) setMetadata("copyright", m_request.copyright);
}

// Converts the text to the option's type and sets it. A failure is reported and returned as false
// but does not throw, so one bad option does not stop the write.
bool MovieFFMpegWriter::setOption(const AVOption* option, void* target, const std::string& value)
{
    // Stays negative when no branch sets anything, for example when the first flag name is
    // unknown.
    int result = -1;
    switch (option->type)
    {
    case AV_OPT_TYPE_FLAGS:
        // A hexadecimal value replaces the whole flag word, while the named flags below are added
        // to the bits already there.
        if (startsWith(value, "0x"))
        {
            unsigned long long bits = 0;
            std::sscanf(value.c_str(), "0x%llx", &bits);
            result = av_opt_set_int(target, option->name, int64_t(bits), 0);
            break;
        }
        // The stream stops being good once the last piece is read, so "a|b" takes two rounds. An
        // empty value takes one round, finds no constant and fails.
        for (std::istringstream pieces(value); pieces.good();)
        {
            std::string piece;
            std::getline(pieces, piece, '|');
            // Passing the option's unit limits the search to the constants that belong to this
            // option.
            const AVOption* constant = av_opt_find(target, piece.c_str(), option->unit, 0, 0);
            int64_t current = 0;
            if (!constant || av_opt_get_int(target, option->name, 0, &current) < 0) break;
            // Merging with the current value keeps the defaults and the earlier pieces: constants
            // 0x2 and 0x10 on an empty word give 0x2, then 0x12.
            result = av_opt_set_int(target, option->name, current | constant->default_val.i64, 0);
        }
        break;
    case AV_OPT_TYPE_INT:
    case AV_OPT_TYPE_INT64:
    case AV_OPT_TYPE_CONST: result = av_opt_set_int(target, option->name, parsed<int>(value), 0); break;
    case AV_OPT_TYPE_DOUBLE:
    case AV_OPT_TYPE_FLOAT: result = av_opt_set_double(target, option->name, parsed<double>(value), 0); break;
    case AV_OPT_TYPE_RATIONAL:
        // The text is read as a decimal number and turned into a fraction, so "0.5" becomes 1/2.
        result = av_opt_set_q(target, option->name, av_d2q(parsed<double>(value), INT_MAX), 0);
        break;
    // The remaining types, strings among them, go through FFmpeg's own text parser.
    default: result = av_opt_set(target, option->name, value.c_str(), 0); break;
    }
    if (result >= 0) return true;
    report("Unable to set '" + std::string(option->name) + "' to '" + value + "'.", true);
    return false;
}

// Offers the pending options to one encoder, before addTrack() opens it. With `consume` false the
// options that matched stay in the list, so the second video track of a stereo movie receives them
// too.
void MovieFFMpegWriter::applyCodecParameters(AVCodecContext* context, bool consume)
{
    // "vcc:"/"acc:" name the codec context's options, "vc:"/"ac:" the
    // encoder's own; the first letter is not compared, so the first track that
    // knows an option takes it.
    std::vector<std::string> taken;
    for (const auto& [name, value] : m_pendingOptions)
    {
        void* target = nullptr;
        std::string option;
        // Too short to hold a prefix; on an empty name compare(1, ...) would throw
        // std::out_of_range.
        if (name.size() < 2) continue;
        if (name.compare(1, 3, "cc:") == 0)
        {
            target = context;
            // Drops the four characters of the prefix: "vcc:b" leaves "b".
            option = name.substr(4);
        }
        else if (name.compare(1, 2, "c:") == 0)
        {
            target = privateOptions(context->priv_data, context->codec ? context->codec->priv_class : nullptr);
            option = name.substr(3);
        }
        const AVOption* found = target ? av_opt_find(target, option.c_str(), nullptr, 0, 0) : nullptr;
        // Names are collected and erased after the loop, because erasing the current entry here
        // would invalidate the loop's iterator. A refused value is not collected and stays
        // pending.
        if (found && setOption(found, target, value)) taken.push_back(name);
    }
    if (consume)
        for (const std::string& name : taken) m_pendingOptions.erase(name);
}

} // namespace ZolMovie
