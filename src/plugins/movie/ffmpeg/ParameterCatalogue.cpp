// The containers the plug-in registers with the host, with their encoders and
// the writer and reader parameters taken from FFmpeg's option tables.
#include "MovieFFMpegIO.h"

#include "FFmpegHeaders.h"

#include <cstring>
#include <set>

namespace ZolMovie {

namespace {

// Each key becomes a writer parameter of the same name, without a prefix, in every registered
// container.
const char* const metadataKeys[] = {"album",    "album_artist", "artist",      "author",  "comment",
                                    "composer", "copyright",    "description", "encoder", "episode_id",
                                    "genre",    "grouping",     "lyrics",      "network", "rotate",
                                    "show",     "synopsis",     "title",       "track",   "year"};

// A second filter besides the codec policy: an encoder must pass both to be offered.
const std::set<std::string> allowedEncoders = {"dvvideo", "libx264", "mjpeg", "pcm_s16be", "rawvideo"};

// These entries have an empty codec field and no prefix, unlike those taken from FFmpeg's tables.
MovieIO::ParameterVector commonWriterParameters()
{
    MovieIO::ParameterVector parameters;
    for (const char* key : metadataKeys) parameters.push_back({key, "string Metadata field", ""});
    parameters.push_back({"timecode", "string 'hh:mm:ss:ff' non-drop and 'hh:mm:ss;ff' drop or a frame #", ""});
    parameters.push_back({"reelname", "string tape/reel name of the timecode (requires timecode)", ""});
    parameters.push_back({"timescale", "integer literal timescale value", ""});
    parameters.push_back({"duration", "integer literal duration value", ""});
    parameters.push_back({"pix_fmt", "string video pixel format (i.e. yuv420p)", ""});
    parameters.push_back({"sample_fmt", "string audio sample format (i.e. s16)", ""});
    parameters.push_back(
        {"libx264autoresize", "integer value of 1 will automatically alter dimensions for H.264 encoding", ""});
    return parameters;
}

// Gives the first word of a parameter's description, which tells the user what kind of value to
// enter. Types without a case of their own read as "value".
const char* typeWord(AVOptionType type)
{
    switch (type)
    {
    case AV_OPT_TYPE_FLAGS: return "flags";
    case AV_OPT_TYPE_INT:
    case AV_OPT_TYPE_INT64: return "integer";
    case AV_OPT_TYPE_DOUBLE:
    case AV_OPT_TYPE_FLOAT: return "float";
    case AV_OPT_TYPE_STRING: return "string";
    case AV_OPT_TYPE_RATIONAL: return "rational number";
    case AV_OPT_TYPE_BINARY: return "hexadecimal string";
    default: return "value";
    }
}

// The names of the class's constants of `unit`, joined by ", ".
std::string unitConstants(const AVClass* optionClass, const char* unit)
{
    std::string names;
    const AVOption* option = nullptr;
    // av_opt_next() expects an object whose first member is a class pointer. The address of the
    // local pointer serves as such an object, so the options can be listed without creating a
    // context.
    while ((option = av_opt_next(&optionClass, option)))
        if (option->type == AV_OPT_TYPE_CONST && option->unit && std::strcmp(option->unit, unit) == 0)
            names += (names.empty() ? "" : ", ") + std::string(option->name);
    return names;
}

void append(MovieIO::ParameterVector& to, const MovieIO::ParameterVector& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

// A private option "crf" of libx264 with prefix "vc:" becomes "vc:crf", described by its type
// word, its help text and, if it has a unit, the unit's constants in brackets. The vectors are
// appended to, so successive calls build up one catalogue.
void MovieFFMpegIO::collectParameters(const AVClass* optionClass, ParameterVector& writer, ParameterVector& reader,
                                      const std::string& codec, const std::string& prefix)
{
    const AVOption* option = nullptr;
    while ((option = av_opt_next(&optionClass, option)))
    {
        // Constants are values of other options, not options themselves; they appear only in the
        // brackets added below.
        if (option->type == AV_OPT_TYPE_CONST) continue;
        std::string description = typeWord(option->type);
        if (option->help) description += std::string(" ") + option->help;
        if (option->unit) description += " (" + unitConstants(optionClass, option->unit) + ")";
        const Parameter parameter{prefix + option->name, description, codec};
        // The two tests are independent: an option flagged for both directions enters both
        // catalogues, and one flagged for neither is dropped.
        if (option->flags & AV_OPT_FLAG_ENCODING_PARAM) writer.push_back(parameter);
        if (option->flags & AV_OPT_FLAG_DECODING_PARAM) reader.push_back(parameter);
    }
}

// Gathers what all containers share once, then gives each extension its own copy, extended by its
// muxer's and encoders' options, and registers it with addType().
void MovieFFMpegIO::registerContainers()
{
    ParameterVector commonWriter = commonWriterParameters();
    ParameterVector commonReader;
    collectParameters(avformat_get_class(), commonWriter, commonReader, "", "f:");

    ParameterVector videoWriter, videoReader, audioWriter, audioReader;
    // The same option class is read twice because video and audio settings need separate names:
    // the bit rate option "b" becomes "vcc:b" for video and "acc:b" for audio.
    collectParameters(avcodec_get_class(), videoWriter, videoReader, "", "vcc:");
    collectParameters(avcodec_get_class(), audioWriter, audioReader, "", "acc:");

    for (const auto& [extension, entry] : getFormats())
    {
        const unsigned int bits = entry.second;
        StringPairVector videoCodecs, audioCodecs;
        ParameterVector writer = commonWriter;
        ParameterVector reader = commonReader;

        // FFmpeg picks the muxer from the extension of a made-up name such as "test.mov"; no such
        // file is needed. The result is null when no muxer claims the extension.
        const AVOutputFormat* muxer = av_guess_format(nullptr, ("test." + extension).c_str(), nullptr);
        if (muxer && muxer->priv_class) collectParameters(muxer->priv_class, writer, reader, "", "f:");

        std::set<std::string> taken;
        void* iterator = nullptr;
        while (const AVCodec* codec = av_codec_iterate(&iterator))
        {
            const std::string name = codec->name;
            if (taken.count(name)) continue;
            // The name is not marked as taken on this path. A decoder and an encoder may share a
            // name, such as "mjpeg", and meeting the decoder first must not hide the encoder. The
            // false asks the policy about encoding.
            if (!codecIsAllowed(name, false) || !av_codec_is_encoder(codec) || !allowedEncoders.count(name)) continue;
            // Stays empty when the container does not take the codec's media type, and then no
            // options are collected. With bits 0x8 only video encoders are listed, with 0x28 both
            // kinds.
            std::string prefix;
            if (codec->type == AVMEDIA_TYPE_AUDIO && (bits & TakesAudio))
            {
                audioCodecs.emplace_back(name, codec->long_name ? codec->long_name : "");
                prefix = "ac:";
            }
            else if (codec->type == AVMEDIA_TYPE_VIDEO && (bits & TakesVideo))
            {
                videoCodecs.emplace_back(name, codec->long_name ? codec->long_name : "");
                prefix = "vc:";
            }
            if (!prefix.empty() && codec->priv_class)
                collectParameters(codec->priv_class, writer, reader, name, prefix);
            taken.insert(name);
        }

        // The general codec options are added only for media the container takes, so an audio-only
        // format shows no "vcc:" entries.
        if (bits & TakesVideo)
        {
            append(writer, videoWriter);
            append(reader, videoReader);
        }
        if (bits & TakesAudio)
        {
            append(writer, audioWriter);
            append(reader, audioReader);
        }
        // A format is registered even when both codec lists are empty.
        addType(extension, entry.first, bits, videoCodecs, audioCodecs, writer, reader);
    }
}

} // namespace ZolMovie
