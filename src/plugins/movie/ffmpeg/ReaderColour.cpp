// A video track's colour description: from the colour atom of MP4 and
// QuickTime files, from the codec's fields, or from fixed rules per codec.
#include "MovieFFMpegReader.h"

#include <FFmpeg/Mp4v2Utils.h>
#include <ZolFB/ColorSpace.h>
#include <cstdlib>
#include <cstring>

namespace ZolMovie {

using namespace FFmpeg;

namespace {

using ZolFB::ColorSpace;

struct Chromaticities
{
    float whiteX, whiteY, redX, redY, greenX, greenY, blueX, blueY;
};

const Chromaticities bt709{0.3127f, 0.329f, 0.64f, 0.33f, 0.3f, 0.6f, 0.15f, 0.06f};
// The only set here whose white point is not 0.3127, 0.329.
const Chromaticities bt470m{0.31f, 0.316f, 0.67f, 0.33f, 0.21f, 0.71f, 0.14f, 0.08f};
const Chromaticities bt470bg{0.3127f, 0.329f, 0.64f, 0.33f, 0.29f, 0.6f, 0.15f, 0.06f};
const Chromaticities smpteC{0.3127f, 0.329f, 0.63f, 0.34f, 0.31f, 0.595f, 0.155f, 0.07f};
const Chromaticities bt2020{0.3127f, 0.329f, 0.708f, 0.292f, 0.17f, 0.797f, 0.131f, 0.046f};

// One code of a colour table: its text and the host's name (null: none).
struct Code
{
    int value;
    const char* text;
    // A function called when the code is applied, so that building the tables runs no host code.
    const std::string& (*name)();
};

// Searches by value because the codes have gaps and cannot serve as indexes. Returns null for a
// code not in the table.
const Code* lookUp(const Code* table, size_t size, int value)
{
    for (size_t i = 0; i < size; ++i)
        if (table[i].value == value) return &table[i];
    return nullptr;
}

// Gives texts such as "ITU-R BT709 (1)"; a code without an entry keeps its number, as in "UNKNOWN
// (12)".
std::string describe(const Code* code, int value)
{
    return code ? std::string(code->text) + " (" + std::to_string(value) + ")"
                : "UNKNOWN (" + std::to_string(value) + ")";
}

// In this and the following tables, an entry without a name still gets its text in the description
// but sets no colour space by itself.
const Code primariesCodes[] = {
    {1, "ITU-R BT709", ColorSpace::Rec709},
    {2, "UNSPECIFIED", nullptr},
    {4, "ITU-R BTM470M", nullptr},
    {5, "ITU-R BTM470BG", ColorSpace::Rec709},
    {6, "SMPTE-170M", ColorSpace::SMPTE_C},
    {7, "SMPTE-240M", ColorSpace::SMPTE_C},
    {8, "FILM", nullptr},
    {9, "ITU-R BT2020", ColorSpace::Rec2020},
};

const Code transferCodes[] = {
    {1, "ITU-R BT709", ColorSpace::Rec709},
    {2, "UNSPECIFIED", nullptr},
    {4, "GAMMA 2.2", nullptr},
    {5, "GAMMA 2.8", nullptr},
    {7, "SMPTE-240M", ColorSpace::SMPTE240M},
    {16, "SMPTE-2084", ColorSpace::SMPTE2084},
    {18, "ARIB STD-B67", ColorSpace::HybridLogGamma},
};

const Code matrixCodes[] = {
    {0, "RGB", nullptr},
    {1, "ITU-R BT709", ColorSpace::Rec709},
    {2, "UNSPECIFIED", nullptr},
    {4, "FCC", nullptr},
    {5, "ITU-R BT470BG", ColorSpace::Rec601},
    {6, "SMPTE-170M", ColorSpace::Rec601},
    {7, "SMPTE-240M", ColorSpace::SMPTE240M},
    {8, "YCoCg", nullptr},
    {9, "ITU-R BT2020 NCL", ColorSpace::Rec2020},
    {10, "ITU-R BT2020 CL", ColorSpace::Rec2020},
};

// Codes without a set of their own, unspecified included, fall back to BT.709, so a caller always
// has coordinates to store.
const Chromaticities& chromaticities(int primaries)
{
    switch (primaries)
    {
    case 4: return bt470m;
    case 5: return bt470bg;
    case 6:
    case 7: return smpteC;
    case 9: return bt2020;
    default: return bt709;
    }
}

// Takes the table's size from its type, so a call cannot pass a length that does not match.
template <size_t N>
const Code* lookUp(const Code (&table)[N], int value)
{
    return lookUp(table, N, value);
}

// The colour as the codes describe it; `prefix` names where they came from.
void applyDescribedColour(const AVCodecContext* c, ZolFB::FrameBuffer& attributes, const std::string& prefix)
{
    const int P = c->color_primaries, T = c->color_trc, M = c->colorspace;
    const Code* primaries = lookUp(primariesCodes, P);
    const Code* transfer = lookUp(transferCodes, T);
    const Code* matrix = lookUp(matrixCodes, M);
    // A missing entry or name leaves the attribute as it was instead of storing a guess.
    if (primaries && primaries->name) attributes.setPrimaryColorSpace(primaries->name());
    if (transfer && transfer->name) attributes.setTransferFunction(transfer->name());
    // The table has no host name for the two pure gamma curves, so the name and the exponent are
    // set here.
    if (T == 4 || T == 5)
    {
        attributes.setTransferFunction(T == 4 ? "Gamma 2.2" : "Gamma 2.8");
        attributes.newAttribute<float>(ColorSpace::Gamma(), T == 4 ? 2.2f : 2.8f);
    }
    if (matrix && matrix->name) attributes.setConversion(matrix->name());

    // An unspecified range matches neither test and adds no range attribute.
    if (c->color_range == AVCOL_RANGE_JPEG)
        attributes.newAttribute<std::string>(ColorSpace::Range(), ColorSpace::FullRange());
    if (c->color_range == AVCOL_RANGE_MPEG)
        attributes.newAttribute<std::string>(ColorSpace::Range(), ColorSpace::VideoRange());

    const std::string& (*const placements[])() = {ColorSpace::Left, ColorSpace::Center,     ColorSpace::TopLeft,
                                                  ColorSpace::Top,  ColorSpace::BottomLeft, ColorSpace::Bottom};
    const int location = c->chroma_sample_location;
    // Location 0 means unspecified and the known ones start at 1, hence the shift by one: 3 reads
    // placements[2], top left. The check also keeps the index inside the array.
    if (location >= 1 && location <= 6)
        attributes.newAttribute<std::string>(ColorSpace::ChromaPlacement(), placements[location - 1]());

    const Chromaticities& xy = chromaticities(P);
    attributes.setPrimaries(xy.whiteX, xy.whiteY, xy.redX, xy.redY, xy.greenX, xy.greenY, xy.blueX, xy.blueY);

    // Written for every code, known or not, so the raw numbers can still be seen when no colour
    // space was set.
    attributes.newAttribute<std::string>(prefix + "Matrix", describe(matrix, M));
    attributes.newAttribute<std::string>(prefix + "Transfer", describe(transfer, T));
    attributes.newAttribute<std::string>(prefix + "Primaries", describe(primaries, P));
}

// What to assume of codecs that leave the colour unspecified.
void applyCodecDefaults(const AVCodecContext* c, ZolFB::FrameBuffer& attributes)
{
    // Goes by the name of the codec implementation in the context, not by codec id, so c->codec
    // must be set. A name not listed gets no conversion, range or primaries.
    const std::string codec = c->codec->name;
    if (codec == "dnxhd")
    {
        attributes.newAttribute<std::string>("ColorSpace/Note", "FFMPEG provides Rec601, expected Rec709");
        attributes.setConversion(ColorSpace::Rec601());
        attributes.setRange(ColorSpace::VideoRange());
        attributes.setPrimaryColorSpace(ColorSpace::Rec709());
    }
    else if (codec == "jpegls" || codec == "ljpeg" || codec == "mjpeg" || codec == "mjpegb")
    {
        attributes.setConversion(ColorSpace::Rec601());
        attributes.setRange(ColorSpace::FullRange());
        attributes.setPrimaryColorSpace(ColorSpace::Rec709());
    }
    else if (codec == "h264")
    {
        attributes.setConversion(ColorSpace::Rec709());
        attributes.setRange(ColorSpace::VideoRange());
        attributes.setPrimaryColorSpace(ColorSpace::Rec709());
    }
    // Comes last so that the environment's transfer function applies to any codec that reaches
    // this method, listed above or not.
    if (const char* transfer = std::getenv("XQ_DEFAULT_QTCOLR_TRANSFER")) attributes.setTransferFunction(transfer);
}

} // namespace

// Reads the file's colour atom into the track and the codec context. Returns true when the
// context's fields are to be used as the description even if some are unspecified: for DNxHD, for
// "nclc" and "nclx" atoms, and for a profile the environment says to ignore. For "nclx" no values
// are read here; the codec's own fields stand.
bool MovieFFMpegReader::snagColr(AVCodecContext* c, VideoTrack* t)
{
    bool result = c->codec_id == AV_CODEC_ID_DNXHD;
    if (result)
    {
        // Only fields the stream left open are filled in; values it states are kept.
        if (c->color_primaries == AVCOL_PRI_UNSPECIFIED) c->color_primaries = AVCOL_PRI_BT709;
        if (c->colorspace == AVCOL_SPC_UNSPECIFIED) c->colorspace = AVCOL_SPC_BT709;
    }
    // FFmpeg names this demuxer with a comma-separated list of formats, so a substring is looked
    // for instead of an equal name.
    if (!std::strstr(formatContext->iformat->name, "mp4")) return result;

    void* handle = nullptr;
    if (!mp4v2Utils::readFile(m_filename, handle)) return result;
    mp4v2Utils::getColrType(handle, t->streamIndex, t->colrParameterType);
    const std::string& type = t->colrParameterType;
    // Atom types have four characters, so any other length means there is no usable atom. From
    // here on, each way out must close the handle.
    if (type.size() != 4)
    {
        mp4v2Utils::closeFile(handle);
        return result;
    }
    if (type == "nclc")
    {
        // The call takes 64-bit references, so the fields go through locals. They start with the
        // codec's values, which remain where the call writes nothing.
        uint64_t primaries = c->color_primaries, transfer = c->color_trc, matrix = c->colorspace;
        mp4v2Utils::getNCLCValues(handle, t->streamIndex, primaries, transfer, matrix);
        // Codes FFmpeg has no value for count as unspecified.
        c->color_primaries = primaries < AVCOL_PRI_NB ? AVColorPrimaries(primaries) : AVCOL_PRI_UNSPECIFIED;
        c->color_trc = transfer < AVCOL_TRC_NB ? AVColorTransferCharacteristic(transfer) : AVCOL_TRC_UNSPECIFIED;
        c->colorspace = matrix < AVCOL_SPC_NB ? AVColorSpace(matrix) : AVCOL_SPC_UNSPECIFIED;
        result = true;
    }
    else if (type == "nclx")
        result = true;
    else if (type == "prof")
    {
        if (std::getenv("ZOL_MIOFFMPEG_IGNORE_ICC_PROFILE"))
            result = true;
        else
        {
            unsigned char* data = nullptr;
            unsigned int size = 0;
            mp4v2Utils::getPROFValues(handle, t->streamIndex, data, size);
            if (data) t->attributes.setICCprofile(data, size);
            // The profile's memory is released here on both paths; free accepts the null left when
            // there was no profile.
            std::free(data);
            t->attributes.setTransferFunction(ColorSpace::ICCProfile());
            t->attributes.setPrimaryColorSpace(ColorSpace::ICCProfile());
        }
    }
    mp4v2Utils::closeFile(handle);
    return result;
}

// Fills the track's colour attributes from the best source at hand and returns whether the colour
// was described rather than assumed. It needs an existing codec context.
bool MovieFFMpegReader::snagVideoColorInformation(VideoTrack* t)
{
    AVCodecContext* c = t->codecContext.get();
    if (!c) return false;
    // snagColr must run first: it may change the three fields tested after it, and it sets
    // colrParameterType, which the branches below read.
    const bool described =
        snagColr(c, t) || (c->color_primaries != AVCOL_PRI_UNSPECIFIED && c->color_trc != AVCOL_TRC_UNSPECIFIED &&
                           c->colorspace != AVCOL_SPC_UNSPECIFIED);
    // Described colour is stored under "COLR/" when an atom was found and under "Codec/"
    // otherwise. With a "prof" atom and incomplete codec fields neither branch runs, so the
    // attributes snagColr took from the profile are kept.
    if (described)
        applyDescribedColour(c, t->attributes, t->colrParameterType.empty() ? "Codec/" : "COLR/");
    else if (t->colrParameterType != "prof")
        applyCodecDefaults(c, t->attributes);
    if (!t->colrParameterType.empty())
        t->attributes.newAttribute<std::string>("COLR/ParameterType", t->colrParameterType);
    return described;
}

} // namespace ZolMovie
