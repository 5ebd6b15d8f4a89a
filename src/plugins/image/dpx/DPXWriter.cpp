/*
 * Writes one frame buffer as a DPX file with a single element of 10-bit RGB, one 32-bit word per
 * pixel. The header is built in layers: defaults, then facts about the sequence, then fields the
 * request names, then the fixed values that describe the layout. The pixels are reduced to
 * interleaved RGB of 8 or 16 bits, turned to the requested orientation and packed row by row.
 * Header, filler and rows are written in that order and the file is committed last; a failure at
 * any of these steps throws.
 */
#include <DPX/IOdpx.h>
#include <DPX/TimeCode.h>

#include <FilmScan/CheckedOutputFile.h>
#include <FilmScan/HeaderText.h>
#include <FilmScan/WorkingBuffer.h>

#include <ZolExc/Throw.h>
#include <ZolFB/ColorSpace.h>
#include <ZolFB/Operations.h>

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace ZolFB {

using namespace DPX;

namespace {

using NameCodes = std::vector<std::pair<const char*, int>>;

// Names are compared exactly, case included.
const NameCodes transferCodes = {{"LOG", 3},        {"DENSITY", 1},    {"LINEAR", 2},     {"REC709", 6},
                                 {"USER", 0},       {"VIDEO", 4},      {"SMPTE274M", 5},  {"REC601-625", 7},
                                 {"REC601-525", 8}, {"NTSC", 9},       {"PAL", 10}};
// LOG, DENSITY and LINEAR are missing here, so as a colorimetric value they leave the code
// unchanged.
const NameCodes colorimetricCodes = {{"REC709", 6},     {"USER", 0},       {"VIDEO", 4}, {"SMPTE274M", 5},
                                     {"REC601-625", 7}, {"REC601-525", 8}, {"NTSC", 9},  {"PAL", 10}};
const NameCodes orientationCodes = {{"TOP_LEFT", 0},         {"TOP_RIGHT", 1},         {"BOTTOM_LEFT", 2},
                                    {"BOTTOM_RIGHT", 3},     {"ROTATED_TOP_LEFT", 4},  {"ROTATED_BOTTOM_LEFT", 5},
                                    {"ROTATED_TOP_RIGHT", 6}, {"ROTATED_BOTTOM_RIGHT", 7}};

// The code a value names: an exact name of the table, or a number when it
// starts with a decimal digit; any other value leaves `code` as it is.
void codeFromValue(const NameCodes& table, const std::string& value, int& code)
{
    for (const auto& entry : table)
        if (value == entry.first)
        {
            code = entry.second;
            return;
        }
    // The number is not checked against the table: "12" gives 12, while "-1" does not start with a
    // digit and keeps the earlier code.
    if (!value.empty() && std::isdigit(static_cast<unsigned char>(value[0]))) code = std::atoi(value.c_str());
}

// Unused bytes of DPX text fields are 255.
constexpr char undefinedText = char(255);

// A text field: the text (at most width - 1 characters) and a NUL.
template <size_t N>
void putText(char (&field)[N], const std::string& text)
{
    FilmScan::HeaderText::write(field, text, undefinedText, true);
}

// An edge code: up to the whole width of text, no NUL.
template <size_t N>
void putEdgeCode(char (&field)[N], const std::string& text)
{
    FilmScan::HeaderText::write(field, text, undefinedText, false);
}

// Marks a numeric field as undefined, matching the all-ones fill that the reader uses for absent
// fields.
const uint32_t undefined32 = 0xFFFFFFFFu;

// All ones is a NaN as a float, so the bits are copied. Converting the integer would give about
// 4.29e9, an ordinary number.
float undefinedFloat()
{
    float f;
    std::memcpy(&f, &undefined32, 4);
    return f;
}

// These two sort the codes by corner just as the reader's frameBufferOrientation does. A rotated
// code counts as its corner alone: 6 is top and right like 1, and rows and columns are not
// exchanged.
bool topOrigin(int code) { return code == 0 || code == 4 || code == 1 || code == 6; }
bool rightOrigin(int code) { return code == 1 || code == 6 || code == 3 || code == 7; }

} // namespace

void IOdpx::writeImage(const FrameBuffer& buffer, const std::string& path, const WriteRequest& request) const
{
    // The file is opened before any conversion, so a path that cannot be written fails early.
    FilmScan::CheckedOutputFile file(path);
    if (!file.good()) ZolExc::throwWith<IOException>("DPX: cannot open ", path);

    DPXHeader header;
    // Fields not set below, such as the reserved bytes and the low reference values, stay zero.
    std::memset(&header, 0, sizeof header);
    putText(header.creator, "Plimb Software");
    putText(header.copyright, "");
    putText(header.project, "");
    putText(header.creationTime, "");
    putText(header.filmFormat, "");
    putText(header.frameId, "");
    putText(header.slateInfo, "");
    putText(header.sourceFileName, "");
    putText(header.sourceCreationTime, "");
    putText(header.inputDevice, "");
    putText(header.inputSerial, "");
    // Edge codes have no terminating NUL, so an empty one is 255 throughout; putText would start
    // it with a NUL.
    for (char* edge : {header.filmMfgId, header.filmType, header.filmOffset}) std::memset(edge, 255, 2);
    std::memset(header.filmPrefix, 255, sizeof header.filmPrefix);
    std::memset(header.filmCount, 255, sizeof header.filmCount);

    // Transfer code from the buffer's transfer function.
    int transfer = 1;
    // Without the attribute the code stays 1 (DENSITY). A name that matches none of the three
    // gives 0 (USER).
    if (buffer.hasAttribute(ColorSpace::TransferFunction()))
    {
        const std::string& name = buffer.attributeValue<std::string>(ColorSpace::TransferFunction());
        transfer = name == ColorSpace::Rec709() ? 6 : name == ColorSpace::CineonLog() ? 1 : name == ColorSpace::Linear() ? 2 : 0;
    }

    // First pass: what the host tells about the sequence.
    int frame = 0, position = 0, sequenceLength = 0;
    // The default rate serves the time code arithmetic. The frame rate fields of the header stay
    // undefined unless the host gives a rate.
    float rate = 24.0f;
    bool rateGiven = false;
    uint32_t aspectH = undefined32, aspectV = undefined32;
    // This pass must finish before the second one, since time codes there need the final position
    // and rate, and parameters may come in any order.
    for (const auto& [name, value] : request.parameters)
    {
        if (name == "output/frame")
            frame = std::atoi(value.c_str());
        else if (name == "output/frame_position")
            position = std::atoi(value.c_str());
        else if (name == "output/sequence_len")
            sequenceLength = std::atoi(value.c_str());
        else if (name == "output/fps")
        {
            rate = float(std::atof(value.c_str()));
            rateGiven = true;
        }
        else if (name == "output/transfer")
        {
            // sRGB has no code of its own in the table and is written as 0 (USER). Other names
            // keep the code taken from the buffer.
            if (value == ColorSpace::Rec709()) transfer = 6;
            else if (value == ColorSpace::sRGB()) transfer = 0;
            else if (value == ColorSpace::CineonLog()) transfer = 1;
            else if (value == ColorSpace::Linear()) transfer = 2;
        }
        else if (name == "output/pa")
        {
            // The ratio is stored as a fraction with a fixed denominator: "1.5" becomes 1500000
            // over 1000000.
            aspectH = uint32_t(std::atof(value.c_str()) * 1000000.0);
            aspectV = 1000000;
        }
    }

    const int width = buffer.width(), height = buffer.height();
    // The alignment is where the pixels start. It cannot go below the 2048 bytes of header: a
    // request for 100 gives 2048, while 4096 is kept. The other defaults are REC709 and TOP_LEFT.
    int alignment = 2048, colorimetric = 6, orientation = 0;
    header.framePosition = uint32_t(position);
    header.sequenceLength = uint32_t(sequenceLength);
    header.filmFrameRate = rateGiven ? rate : undefinedFloat();
    header.tvFrameRate = rateGiven ? rate : undefinedFloat();
    header.shutterAngle = undefinedFloat();
    // The time code counts from the frame number and the user bits from the position in the
    // sequence, both at the rate settled above.
    header.timeCode = framesToU32TC(frame, rate);
    header.userBits = framesToU32TC(position, rate);
    for (float* f : {&header.horizontalSampleRate, &header.verticalSampleRate, &header.timeOffset, &header.gamma,
                     &header.blackLevel, &header.blackGain, &header.breakPoint, &header.whiteLevel,
                     &header.integrationTimes})
        *f = undefinedFloat();
    header.xOffset = header.yOffset = undefined32;
    header.xCenter = header.yCenter = undefinedFloat();
    header.xOriginalSize = header.yOriginalSize = undefined32;
    header.pixelAspectH = aspectH;
    header.pixelAspectV = aspectV;

    // Second pass: the header fields the request names.
    auto toInt = [](const std::string& v) { return std::atoi(v.c_str()); };
    auto toFloat = [](const std::string& v) { return float(std::atof(v.c_str())); };
    // A time code in the request is the start of the sequence, so the position is added to it: a
    // start worth 24 frames at position 10 gives the code for frame 34.
    auto timeCode = [&](const std::string& v) {
        return framesToU32TC(position + U32TCToFrames(timeCodeStringToU32TC(v), rate), rate);
    };
    using Setter = std::function<void(const std::string&)>;
    // The setters write through references to the header and locals of this call. Several names
    // may lead to one field, such as "transfer" and "dpx/transfer"; the one that comes last in the
    // request wins.
    const std::map<std::string, Setter> setters = {
        {"alignment", [&](const std::string& v) { alignment = std::max(toInt(v), 2048); }},
        {"transfer", [&](const std::string& v) { codeFromValue(transferCodes, v, transfer); }},
        {"dpx/transfer", [&](const std::string& v) { codeFromValue(transferCodes, v, transfer); }},
        {"colorimetric", [&](const std::string& v) { codeFromValue(colorimetricCodes, v, colorimetric); }},
        {"dpx/colorimetric", [&](const std::string& v) { codeFromValue(colorimetricCodes, v, colorimetric); }},
        {"orientation", [&](const std::string& v) { codeFromValue(orientationCodes, v, orientation); }},
        {"creator", [&](const std::string& v) { putText(header.creator, v); }},
        {"copyright", [&](const std::string& v) { putText(header.copyright, v); }},
        {"output/copyright", [&](const std::string& v) { putText(header.copyright, v); }},
        {"project", [&](const std::string& v) { putText(header.project, v); }},
        {"reserved", [&](const std::string& v) { putText(header.reserved1, v); }},
        {"create_time", [&](const std::string& v) { putText(header.creationTime, v); }},
        {"film/mfg_id", [&](const std::string& v) { putEdgeCode(header.filmMfgId, v); }},
        {"film/type", [&](const std::string& v) { putEdgeCode(header.filmType, v); }},
        {"film/offset", [&](const std::string& v) { putEdgeCode(header.filmOffset, v); }},
        {"film/prefix", [&](const std::string& v) { putEdgeCode(header.filmPrefix, v); }},
        {"film/count", [&](const std::string& v) { putEdgeCode(header.filmCount, v); }},
        {"film/format", [&](const std::string& v) { putText(header.filmFormat, v); }},
        {"film/frame_position", [&](const std::string& v) { header.framePosition = uint32_t(toInt(v)); }},
        {"film/sequence_len", [&](const std::string& v) { header.sequenceLength = uint32_t(toInt(v)); }},
        {"film/fps", [&](const std::string& v) { header.filmFrameRate = toFloat(v); }},
        {"film/shutter_angle", [&](const std::string& v) { header.shutterAngle = toFloat(v); }},
        {"film/frame_id", [&](const std::string& v) { putText(header.frameId, v); }},
        {"film/slate_info", [&](const std::string& v) { putText(header.slateInfo, v); }},
        {"tv/time_code", [&](const std::string& v) { header.timeCode = timeCode(v); }},
        {"tv/user_bits", [&](const std::string& v) { header.userBits = timeCode(v); }},
        {"tv/interlace", [&](const std::string& v) { header.interlace = uint8_t(toInt(v)); }},
        {"tv/field_num", [&](const std::string& v) { header.fieldNumber = uint8_t(toInt(v)); }},
        {"tv/video_signal", [&](const std::string& v) { header.videoSignal = uint8_t(toInt(v)); }},
        {"tv/horizontal_sample_rate", [&](const std::string& v) { header.horizontalSampleRate = toFloat(v); }},
        {"tv/vertical_sample_rate", [&](const std::string& v) { header.verticalSampleRate = toFloat(v); }},
        {"tv/frame_rate", [&](const std::string& v) { header.tvFrameRate = toFloat(v); }},
        {"tv/time_offset", [&](const std::string& v) { header.timeOffset = toFloat(v); }},
        {"output/gamma", [&](const std::string& v) { header.gamma = toFloat(v); }},
        {"tv/gamma", [&](const std::string& v) { header.gamma = toFloat(v); }},
        {"tv/black_level", [&](const std::string& v) { header.blackLevel = toFloat(v); }},
        {"tv/black_gain", [&](const std::string& v) { header.blackGain = toFloat(v); }},
        {"tv/break_point", [&](const std::string& v) { header.breakPoint = toFloat(v); }},
        {"tv/white_level", [&](const std::string& v) { header.whiteLevel = toFloat(v); }},
        {"tv/integration_times", [&](const std::string& v) { header.integrationTimes = toFloat(v); }},
        {"source/x_offset", [&](const std::string& v) { header.xOffset = uint32_t(toInt(v)); }},
        {"source/y_offset", [&](const std::string& v) { header.yOffset = uint32_t(toInt(v)); }},
        {"source/x_center", [&](const std::string& v) { header.xCenter = toFloat(v); }},
        {"source/y_center", [&](const std::string& v) { header.yCenter = toFloat(v); }},
        {"source/x_original_size", [&](const std::string& v) { header.xOriginalSize = uint32_t(toInt(v)); }},
        {"source/y_original_size", [&](const std::string& v) { header.yOriginalSize = uint32_t(toInt(v)); }},
        {"source/file_name", [&](const std::string& v) { putText(header.sourceFileName, v); }},
        {"source/creation_time", [&](const std::string& v) { putText(header.sourceCreationTime, v); }},
        {"source/input_dev", [&](const std::string& v) { putText(header.inputDevice, v); }},
        {"source/input_serial", [&](const std::string& v) { putText(header.inputSerial, v); }},
        {"source/border_XL", [&](const std::string& v) { header.borderXL = uint16_t(toInt(v)); }},
        {"source/border_XR", [&](const std::string& v) { header.borderXR = uint16_t(toInt(v)); }},
        {"source/border_YT", [&](const std::string& v) { header.borderYT = uint16_t(toInt(v)); }},
        {"source/border_YB", [&](const std::string& v) { header.borderYB = uint16_t(toInt(v)); }},
        {"output/pa/numerator", [&](const std::string& v) { header.pixelAspectH = uint32_t(toInt(v)); }},
        {"source/pixel_aspect_H", [&](const std::string& v) { header.pixelAspectH = uint32_t(toInt(v)); }},
        {"output/pa/denominator", [&](const std::string& v) { header.pixelAspectV = uint32_t(toInt(v)); }},
        {"source/pixel_aspect_V", [&](const std::string& v) { header.pixelAspectV = uint32_t(toInt(v)); }},
    };
    // Names without a setter are skipped, among them those that just the first pass uses.
    for (const auto& [name, value] : request.parameters)
    {
        const auto setter = setters.find(name);
        if (setter != setters.end()) setter->second(value);
    }
    // The image's own size fills these four fields where the request left them undefined, so this
    // must follow the setters. The halves are whole numbers: a width of 1921 gives a centre of
    // 960.
    if (!definedR32(header.xCenter)) header.xCenter = float(width / 2);
    if (!definedR32(header.yCenter)) header.yCenter = float(height / 2);
    if (!definedU32(header.xOriginalSize)) header.xOriginalSize = uint32_t(width);
    if (!definedU32(header.yOriginalSize)) header.yOriginalSize = uint32_t(height);

    // Bring the pixels into a form that packs: one plane, RGB, 8 or 16 bits.
    FilmScan::WorkingBuffer current(buffer);
    // Each step works on the result of the one before. Planes are merged first, so that the
    // conversions below see the channels together.
    if (current->numPlanes() > 1) current.replace(mergePlanes(current.get()));
    // The last test relies on the order of the data types, with the packed ones from this value
    // upwards.
    if (current->hasPrimaries() || current->isYUV() || current->isYRYBY() ||
        current->dataType() >= FrameBuffer::PACKED_R10_G10_B10_X2)
    {
        current.replace(convertToLinearRGB709(current.get()));
        // The pixels are now linear, so this overrides even a transfer code named in the request.
        transfer = 2;
    }
    if (buffer.channelNames() != FrameBuffer::StringVector{"R", "G", "B"})
        current.replace(channelMap(current.get(), {"R", "G", "B"}));
    // The packing loops below handle these two types and no others, so anything else becomes 16
    // bits.
    if (current->dataType() != FrameBuffer::UCHAR && current->dataType() != FrameBuffer::USHORT)
        current.replace(copyConvert(current.get(), FrameBuffer::USHORT));

    // Rows and columns for the requested orientation.
    const int bufferOrientation = current->orientation();
    bool reverseRows = false;
    // Codes outside the known ranges are not acted on: a requested orientation of 9 goes into the
    // header, but the pixels keep their order.
    if (bufferOrientation <= 3 && orientation >= 0 && orientation <= 7)
    {
        const bool bufferTop = bufferOrientation == FrameBuffer::TOPLEFT || bufferOrientation == FrameBuffer::TOPRIGHT;
        const bool bufferRight =
            bufferOrientation == FrameBuffer::TOPRIGHT || bufferOrientation == FrameBuffer::BOTTOMRIGHT;
        // Left and right are exchanged in the pixels themselves, while top and bottom need just a
        // different reading order. A bottom-left buffer written as TOP_LEFT is not flopped, but
        // its rows are reversed.
        if (bufferRight != rightOrigin(orientation)) flop(current.editable());
        reverseRows = bufferTop != topOrigin(orientation);
    }

    // Header and pixels go out in the machine's byte order, and a reader tells the order from this
    // number.
    header.magic = DPXHeader::magicNumber;
    header.imageOffset = uint32_t(alignment);
    // The version is padded with zeros, unlike the text fields, which are padded with 255.
    FilmScan::HeaderText::write(header.version, "V2.0", 0, true);
    // The sum is formed in 64 bits before it is narrowed. An image of 1920 x 1080 at the default
    // alignment gives 2048 + 8294400 = 8296448.
    header.fileSize = uint32_t(uint64_t(alignment) + uint64_t(width) * uint64_t(height) * 4);
    header.dittoKey = 1;
    // Generic and industry parts together make 1664 + 384 = 2048 bytes, the header size that the
    // filler below counts on.
    header.genericSize = 1664;
    header.industrySize = 384;
    header.userSize = 0;
    header.encryptionKey = undefined32;
    putText(header.fileName, path);
    header.image.orientation = uint16_t(orientation);
    header.image.elementCount = 1;
    header.image.pixelsPerLine = uint32_t(width);
    header.image.linesPerElement = uint32_t(height);
    DPXImageElement& element = header.image.element[0];
    // 1023 is the highest 10-bit code.
    element.refHighData = 1023;
    element.refHighQuantity = 2.048f;
    element.descriptor = 50;
    element.transfer = uint8_t(transfer);
    element.colorimetric = uint8_t(colorimetric);
    element.bitSize = 10;
    // The packing must agree with the shifts in the loops below, which leave the two lowest bits
    // of each word unused.
    element.packing = 1;
    // With a single element, its data starts at the image offset itself.
    element.dataOffset = uint32_t(alignment);
    header.heldCount = 1;

    if (!file.write(&header, sizeof header))
        ZolExc::throwWith<IOException>("DPX: cannot write ", path, ": ", file.errorText());
    if (alignment > 2048)
    {
        // Fills the gap up to the offset stated in the header: an alignment of 4096 needs 2048
        // bytes. Without it the pixels would start too early.
        const std::vector<unsigned char> filler(size_t(alignment) - 2048, 255);
        if (!file.write(filler.data(), filler.size()))
            ZolExc::throwWith<IOException>("DPX: cannot write ", path, ": ", file.errorText());
    }

    const FrameBuffer& source = *current;
    const int stride = source.numChannels();
    const bool shorts = source.dataType() == FrameBuffer::USHORT;
    // One row of words is reused for the whole image. Rows follow each other without padding, as
    // the file size above assumes.
    std::vector<uint32_t> row(static_cast<size_t>(width));
    for (int r = 0; r < height; ++r)
    {
        // With 1080 reversed rows, the first row written is scanline 1079.
        const int y = reverseRows ? height - 1 - r : r;
        if (shorts)
        {
            const uint16_t* in = source.scanline<uint16_t>(y);
            // The top 10 bits of each sample are kept, so 65535 becomes 1023. Red fills bits 31 to
            // 22, green 21 to 12 and blue 11 to 2.
            for (int x = 0; x < width; ++x, in += stride)
                row[size_t(x)] = uint32_t(in[0] >> 6) << 22 | uint32_t(in[1] >> 6) << 12 | uint32_t(in[2] >> 6) << 2;
        }
        else
        {
            const uint8_t* in = source.scanline<uint8_t>(y);
            // Each 8-bit sample goes to the top of its 10-bit field with two zero bits below,
            // which multiplies it by 4: 255 becomes 1020.
            for (int x = 0; x < width; ++x, in += stride)
                row[size_t(x)] = uint32_t(in[0]) << 24 | uint32_t(in[1]) << 14 | uint32_t(in[2]) << 4;
        }
        if (!file.write(row.data(), row.size() * 4))
            ZolExc::throwWith<IOException>("DPX: cannot write ", path, ": ", file.errorText());
    }
    // The commit has to be checked too, since an error can still show up after the last row was
    // accepted.
    if (!file.commit()) ZolExc::throwWith<IOException>("DPX: cannot write ", path, ": ", file.errorText());
}

} // namespace ZolFB
