/*
 * Registers the DPX format with the host when a plug-in object is constructed. Both constructors
 * end in init(), which hands addType() the file extension, a description, the codec list and the
 * writer parameters built by encodeParameters(). The text-named constructor only turns its format
 * name into an enumerator before delegating. The parameters are advertised as keys with help text,
 * and no value is parsed or checked at this stage.
 */
#include "DPX/IOdpx.h"

namespace ZolFB {

namespace {

// The writer parameters offered to the host, in the order of its user interface.
FrameBufferIO::StringPairVector encodeParameters()
{
    // Each entry is a key followed by its help text, and the vector keeps the order written here.
    // The part of a key before the slash groups it under film, tv or source; keys without a slash,
    // such as "creator", belong to no group. Some help texts span two adjacent string literals
    // that the language joins into one, so a comma between them would turn a pair into three
    // strings.
    return {
        {"transfer", "Transfer function (LOG, DENSITY, REC709, USER, VIDEO, SMPTE274M, REC601-625, REC601-525, NTSC, "
                     "PAL, or number)"},
        {"colorimetric",
         "Colorimetric standard (REC709, USER, VIDEO, SMPTE274M, REC601-625, REC601-525, NTSC, PAL, or number)"},
        {"creator", "ASCII string"},
        {"copyright", "ASCII string"},
        {"project", "ASCII string"},
        {"orientation", "Pixel Origin string or int (TOP_LEFT, TOP_RIGHT, BOTTOM_LEFT, BOTTOM_RIGHT, "
                        "ROTATED_TOP_LEFT, ROTATED_TOP_RIGHT, ROTATED_BOTTOM_LEFT, ROTATED_BOTTOM_RIGHT)"},
        {"create_time", "ISO 8601 ASCII string: YYYY:MM:DD:hh:mm:ssTZ "},
        {"film/mfg_id", "2 digit manufacturer ID edge code"},
        {"film/type", "2 digit film type edge code"},
        {"film/offset", "2 digit film offset in perfs edge code"},
        {"film/prefix", "6 digit film prefix edge code"},
        {"film/count", "4 digit film count edge code"},
        {"film/format", "32 char film format (e.g. Academy)"},
        {"film/frame_position", "Frame position in sequence"},
        {"film/sequence_len", "Sequence length"},
        {"film/frame_rate", "Frame rate (frames per second)"},
        {"film/shutter_angle", "Shutter angle in degrees"},
        {"film/frame_id", "32 character frame identification"},
        {"film/slate_info", "100 character slate info"},
        {"tv/time_code", "SMPTE time code as XX:XX:XX:XX"},
        {"tv/user_bits", "SMPTE user bits as XX:XX:XX:XX"},
        {"tv/interlace", "Interlace (0=no, 1=2:1)"},
        {"tv/field_num", "Field number"},
        {"tv/video_signal", "Video signal standard 0-254 (see DPX spec)"},
        {"tv/horizontal_sample_rate", "Horizontal sampling rate in Hz"},
        {"tv/vertical_sample_rate", "Vertical sampling rate in Hz"},
        {"tv/frame_rate", "Temporal sampling rate or frame rate in Hz"},
        {"tv/time_offset", "Time offset from sync to first pixel in ms"},
        {"tv/gamma", "Gamma"},
        {"tv/black_level", "Black level"},
        {"tv/black_gain", "Black gain"},
        {"tv/break_point", "Breakpoint"},
        {"tv/white_level", "White level"},
        {"tv/integration_times", "Integration times"},
        {"source/x_offset", "X offset"},
        {"source/y_offset", "Y offset"},
        {"source/x_center", "X center"},
        {"source/y_center", "Y center"},
        {"source/x_original_size", "X original size"},
        {"source/y_original_size", "Y original size"},
        {"source/file_name", "Source file name"},
        {"source/creation_time", "Source creation time YYYY:MM:DD:hh:mm:ssTZ"},
        {"source/input_dev", "Input device name"},
        {"source/input_serial", "Input device serial number"},
        {"source/border_XL", "Border validity left"},
        {"source/border_XR", "Border validity right"},
        {"source/border_YT", "Border validity top"},
        {"source/border_YB", "Border validity bottom"},
        // Spelt as hosts and stored files spell it.
        {"source/pixel_aspect_H", "Pixel aspect ratio horizonal component"},
        {"source/pixel_aspect_V", "Pixel aspect ratio vertical component"},
    };
}

} // namespace

IOdpx::IOdpx(StorageFormat format, bool useChromaticities, IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : FilmScanIO("IOdpx", "m5", format, useChromaticities, ioMethod, ioSize, ioMaxAsync)
{
    // init() calls into the object to register the type, so it has to run in the body, after the
    // base class has been constructed.
    init();
}

// Delegating means init() runs once per object, whichever constructor the caller picks; calling it
// again here would register the type twice.
IOdpx::IOdpx(const std::string& formatName, bool useChromaticities, IOType ioMethod, size_t ioSize,
             int ioMaxAsync)
    : IOdpx(storageFormatFromName(formatName), useChromaticities, ioMethod, ioSize, ioMaxAsync)
{
}

IOdpx::~IOdpx() = default;

void IOdpx::init()
{
    // "NONE" is the one codec offered, so a host choosing from this list can ask for nothing but
    // uncompressed output.
    const StringPairVector codecs{{"NONE", "uncompressed"}};
    // The last list is empty: the type is declared with no pairs beyond the codecs and the writer
    // parameters.
    addType("dpx", "Digital Picture Exchange Image", 65548, codecs, encodeParameters(), StringPairVector());
}

std::string IOdpx::about() const { return "DPX (Plimb)"; }

} // namespace ZolFB
