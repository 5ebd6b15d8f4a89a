/*
 * Turns a DPX header into frame-buffer attributes. readAttrs first derives the pixel aspect ratio,
 * primaries, conversion and transfer function, taking the colour codes from one chosen element,
 * and then reports the television, film, element, source and file fields under prefixed names.
 * Small setters leave out fields that hold an undefined marker, and the tables turn numeric codes
 * into text. The numeric fields must already be in the machine's byte order, because they are
 * compared and stored as they stand.
 */
#include <DPX/IOdpx.h>
#include <DPX/TimeCode.h>

#include <FilmScan/HeaderText.h>
#include <ZolFB/ColorSpace.h>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace ZolFB {

using namespace DPX;

namespace {

using CodeName = std::pair<int, const char*>;

const CodeName packingNames[] = {{0, "Not Padded"}, {1, "LSB Padded"}, {2, "MSB Padded"}};

// Serves both the transfer and the colorimetric field of an element, so the same code prints the
// same text for either.
const CodeName transferNames[] = {
    {0, "Other (0)"},         {1, "Printing Density"},     {2, "Linear"},
    {3, "Logarithmic"},       {4, "Unspecified Video"},    {5, "SMPTE 274M"},
    {6, "ITU Rec-709"},       {7, "ITU Rec-601 625 lines"}, {8, "ITU Rec-601 525 lines"},
    {9, "NTSC"},              {10, "PAL"},                 {11, "Linear Depth"},
    {12, "Homogeneous Depth"}};

// The channel count of a descriptor feeds "ChannelsInFile"; the name feeds the per-element
// "Descriptor" attribute.
struct Descriptor
{
    int code;
    const char* name;
    int channels;
};

// The codes have gaps (5, 10 to 49 and others), so entries are searched by code and never indexed
// by it.
const Descriptor descriptors[] = {{0, "Unknown Format", 0},
                                  {1, "R", 1},
                                  {2, "G", 1},
                                  {3, "B", 1},
                                  {4, "A", 1},
                                  {6, "Y", 1},
                                  {7, "CbCr", 2},
                                  {8, "Z", 1},
                                  {9, "Composite Video", 3},
                                  {50, "RGB", 3},
                                  {51, "RGBA", 4},
                                  {52, "ABGR", 4},
                                  {100, "CbYCrY 4:2:2", 3},
                                  {101, "CbYACrYA 4:2:2:4", 3},
                                  {102, "CbYCr 4:4:4", 3},
                                  {103, "CbYCrA 4:4:4:4", 3},
                                  {150, "User Defined 2 Component", 2},
                                  {151, "User Defined 3 Component", 3},
                                  {152, "User Defined 4 Component", 4},
                                  {153, "User Defined 5 Component", 5},
                                  {154, "User Defined 6 Component", 6},
                                  {155, "User Defined 7 Component", 7},
                                  {156, "User Defined 8 Component", 8}};

const CodeName orientationNames[] = {{0, "Top Left"},          {1, "Top Right"},         {2, "Bottom Left"},
                                     {3, "Bottom Right"},      {4, "Rotated Top Left"},  {5, "Rotated Bottom Left"},
                                     {6, "Rotated Top Right"}, {7, "Rotated Bottom Right"}};

const char* const undefinedName = "-Undefined-";

// Taking the table by reference keeps its length N, which lets the loop cover it whole. Packing
// code 3, for instance, matches no entry and gives "-Undefined-".
template <size_t N>
const char* nameOf(const CodeName (&table)[N], int code)
{
    for (const CodeName& entry : table)
        if (entry.first == code) return entry.second;
    return undefinedName;
}

// Null for a code that is not in the table; callers have to test for it.
const Descriptor* findDescriptor(int code)
{
    for (const Descriptor& d : descriptors)
        if (d.code == code) return &d;
    return nullptr;
}

// A field of all one bits is a NaN as a float, so it fails definedR32 and yields no attribute.
// Zero counts as defined and is stored.
void setFloat(FrameBuffer& fb, const char* name, float value)
{
    if (definedR32(value)) fb.newAttribute<float>(name, value);
}

void setInt(FrameBuffer& fb, const char* name, uint32_t value)
{
    if (definedU32(value)) fb.newAttribute<int>(name, int(value));
}

// 255 is the one-byte form of the all-ones undefined marker.
void setByte(FrameBuffer& fb, const char* name, uint8_t value)
{
    if (value != 255) fb.newAttribute<int>(name, value);
}

// An edge code: its characters up to the first NUL.
void setEdgeCode(FrameBuffer& fb, const char* name, const char* field, size_t width)
{
    // The cast matters where char is signed: there the byte 0xFF would be -1 and never equal 255.
    const unsigned char first = static_cast<unsigned char>(field[0]);
    if (first == 0 || first == 255) return;
    // The width is passed because a code may fill its field with no NUL behind it. Unlike setAttr,
    // bytes above 126 are kept.
    fb.newAttribute<std::string>(name, FilmScan::HeaderText::read(field, width));
}

// Index 0 and "Packing" give "DPX-0/Packing".
std::string elementName(int index, const char* what)
{
    return "DPX-" + std::to_string(index) + "/" + what;
}

} // namespace

void setAttr(FrameBuffer& fb, const char* name, const char* field, size_t width)
{
    const unsigned char first = static_cast<unsigned char>(field[0]);
    if (first == 0 || first == 255) return;
    std::string text = FilmScan::HeaderText::read(field, width);
    // Compared as unsigned, since with a signed char a byte such as 0xE9 would be negative and
    // slip past the test. As 233 it becomes "?", and so does 127; control characters stay.
    std::replace_if(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) > 126; }, '?');
    fb.newAttribute<std::string>(name, text);
}

void IOdpx::readAttrs(FrameBuffer& fb, DPXHeader& header, int element) const
{
    if (header.userSize != 0) fb.newAttribute<int>("DPX/userDataSize", int(header.userSize));

    // Both halves must be set and non-zero, which also keeps the division from meeting a zero. 2
    // over 1 gives 2.0; a 0 or all ones in either half gives square pixels, 1.0.
    const bool aspectDefined = header.pixelAspectH != 0 && definedU32(header.pixelAspectH) &&
                               header.pixelAspectV != 0 && definedU32(header.pixelAspectV);
    fb.setPixelAspectRatio(aspectDefined ? float(double(header.pixelAspectH) / double(header.pixelAspectV)) : 1.0f);

    // The index is used unchecked, so the caller must pass 0 to 7.
    const DPXImageElement& chosen = header.image.element[element];
    const int d = chosen.descriptor, t = chosen.transfer, c = chosen.colorimetric;
    // Colorimetric codes 5 to 10 share one set of primaries; for other codes none are set here.
    if (c >= 5 && c <= 10) fb.setPrimaryColorSpace(ColorSpace::Rec709());
    // Only descriptor 100 (CbYCrY 4:2:2) gets a conversion here, and its colorimetric code picks
    // the matrix: 6 takes Rec. 709, all others Rec. 601.
    if (d == 100) fb.setConversion(c == 6 ? ColorSpace::Rec709() : ColorSpace::Rec601());
    // Printing density and logarithmic data take the Cineon curve, tuned by the television fields.
    // Codes that no branch matches, such as 2 (Linear), leave the transfer function untouched.
    if (t == 1 || t == 3)
    {
        fb.setTransferFunction(ColorSpace::CineonLog());
        if (definedR32(header.whiteLevel) && header.whiteLevel != 0.0f)
        {
            fb.newAttribute<float>(ColorSpace::WhitePoint(), header.whiteLevel);
            fb.newAttribute<float>(ColorSpace::BlackPoint(), header.blackLevel);
        }
        // The break point is used only when it lies no more than 50 below the white level: with
        // white 685, 665 is taken (difference 20) and 600 is not (85). If the white level is a
        // NaN, the comparison is false and the break point is left out.
        if (definedR32(header.breakPoint) && header.breakPoint != 0.0f &&
            header.whiteLevel - header.breakPoint <= 50.0f)
            fb.newAttribute<float>(ColorSpace::BreakPoint(), header.breakPoint);
        if (definedR32(header.gamma) && header.gamma != 0.0f) fb.newAttribute<float>(ColorSpace::Gamma(), header.gamma);
    }
    else if (t == 5 || t == 6)
        fb.setTransferFunction(ColorSpace::Rec709());
    else if (t >= 7 && t <= 10)
        fb.setTransferFunction(ColorSpace::Rec601());

    // The attribute's type depends on the value: text for 0 and 1, an int for other codes, so code
    // that looks it up must expect both.
    if (header.interlace != 255)
    {
        if (header.interlace == 0)
            fb.newAttribute<std::string>("DPX-TV/Interlace", "Noninterlaced");
        else if (header.interlace == 1)
            fb.newAttribute<std::string>("DPX-TV/Interlace", "2:1");
        else
            fb.newAttribute<int>("DPX-TV/Interlace", header.interlace);
    }

    // The levels are reported again as stored, whatever the transfer code. A zero white level,
    // ignored for the curve above, still appears here.
    setFloat(fb, "DPX-TV/IntegrationTimes", header.integrationTimes);
    setFloat(fb, "DPX-TV/WhiteLevel", header.whiteLevel);
    setFloat(fb, "DPX-TV/BreakPoint", header.breakPoint);
    setFloat(fb, "DPX-TV/BlackGain", header.blackGain);
    setFloat(fb, "DPX-TV/BlackLevel", header.blackLevel);
    setFloat(fb, "DPX-TV/Gamma", header.gamma);
    setFloat(fb, "DPX-TV/TimeOffset", header.timeOffset);
    setFloat(fb, "DPX-TV/FrameRate", header.tvFrameRate);
    // Spelt as hosts and stored files spell it.
    setFloat(fb, "DPX-TV/VeritcalSampleRate", header.verticalSampleRate);
    setFloat(fb, "DPX-TV/HorizontalSampleRate", header.horizontalSampleRate);

    setByte(fb, "DPX-TV/VideoSignal", header.videoSignal);
    setByte(fb, "DPX-TV/FieldNumber", header.fieldNumber);

    // Both words are printed as pairs of BCD digits: 0x01020304 becomes "01:02:03:04".
    if (definedU32(header.timeCode))
        fb.newAttribute<std::string>("DPX-TV/TimeCode", U32TCToTimeCodeString(header.timeCode));
    if (definedU32(header.userBits))
        fb.newAttribute<std::string>("DPX-TV/UserBits", U32TCToTimeCodeString(header.userBits));

    setInt(fb, "DPX-MP/SequenceLength", header.sequenceLength);
    setInt(fb, "DPX-MP/FramePosition", header.framePosition);

    setAttr(fb, "DPX-MP/Format", header.filmFormat, sizeof header.filmFormat);
    setAttr(fb, "DPX-MP/FrameId", header.frameId, sizeof header.frameId);
    setAttr(fb, "DPX-MP/Slate", header.slateInfo, sizeof header.slateInfo);

    setFloat(fb, "DPX-MP/ShutterAngle", header.shutterAngle);
    setFloat(fb, "DPX-MP/FrameRate", header.filmFrameRate);

    // Stored as unsigned int, whereas setInt stores int; a typed lookup must ask for the matching
    // type.
    if (definedU32(header.heldCount)) fb.newAttribute<unsigned int>("DPX-MP/HeldCount", header.heldCount);

    setEdgeCode(fb, "DPX-MP/Count", header.filmCount, sizeof header.filmCount);
    setEdgeCode(fb, "DPX-MP/Prefix", header.filmPrefix, sizeof header.filmPrefix);
    setEdgeCode(fb, "DPX-MP/Offset", header.filmOffset, sizeof header.filmOffset);
    setEdgeCode(fb, "DPX-MP/FilmType", header.filmType, sizeof header.filmType);
    setEdgeCode(fb, "DPX-MP/ManufacturerId", header.filmMfgId, sizeof header.filmMfgId);

    // The count comes from the file and may be as high as 65535, while the header has room for
    // eight elements.
    const int elements = std::min<int>(header.image.elementCount, 8);
    for (int i = 0; i < elements; ++i)
    {
        const DPXImageElement& e = header.image.element[i];
        fb.newAttribute<std::string>(elementName(i, "Packing"), nameOf(packingNames, e.packing));
        if (e.encoding != 0) fb.newAttribute<int>("DPX/Encoding", e.encoding);
        fb.newAttribute<int>("DPX/BitSize", e.bitSize);
        fb.newAttribute<std::string>(elementName(i, "Transfer"), nameOf(transferNames, e.transfer));
        fb.newAttribute<std::string>(elementName(i, "Colorimetric"), nameOf(transferNames, e.colorimetric));
        if (e.endOfLinePadding != 0) fb.newAttribute<int>(elementName(i, "EndOfLinePadding"), int(e.endOfLinePadding));
        if (e.endOfImagePadding != 0)
            fb.newAttribute<int>(elementName(i, "EndOfImagePadding"), int(e.endOfImagePadding));
        const Descriptor* descriptor = findDescriptor(e.descriptor);
        fb.newAttribute<std::string>(elementName(i, "Descriptor"), descriptor ? descriptor->name : undefinedName);
        // The same first-byte rule as in setAttr: 0 means empty and 255 undefined.
        const unsigned char first = static_cast<unsigned char>(e.description[0]);
        if (first >= 1 && first <= 254)
            fb.newAttribute<std::string>(elementName(i, "Description"), FilmScan::HeaderText::read(e.description));
    }

    // The raw halves of the aspect ratio. A zero is reported here, although it made the ratio
    // above fall back to 1.0.
    if (definedU32(header.pixelAspectV))
        fb.newAttribute<unsigned int>("DPX-Source/VerticalPixelAspect", header.pixelAspectV);
    if (definedU32(header.pixelAspectH))
        fb.newAttribute<unsigned int>("DPX-Source/HorizontalPixelAspect", header.pixelAspectH);

    // Only names the code; a value above 7 reads "-Undefined-". The buffer's own orientation is
    // not set in this method.
    fb.newAttribute<std::string>("DPX/Orientation", nameOf(orientationNames, header.image.orientation));

    setAttr(fb, "DPX-Source/InputSerialNumber", header.inputSerial, sizeof header.inputSerial);
    setAttr(fb, "DPX-Source/InputDevice", header.inputDevice, sizeof header.inputDevice);
    setAttr(fb, "DPX-Source/CreationTime", header.sourceCreationTime, sizeof header.sourceCreationTime);
    setAttr(fb, "DPX-Source/FileName", header.sourceFileName, sizeof header.sourceFileName);

    fb.newAttribute<int>("DPX/DataOffset", int(header.imageOffset));

    setAttr(fb, "DPX/Copyright", header.copyright, sizeof header.copyright);
    setAttr(fb, "DPX/Creator", header.creator, sizeof header.creator);
    setAttr(fb, "DPX/Project", header.project, sizeof header.project);
    setAttr(fb, "DPX/CreateTime", header.creationTime, sizeof header.creationTime);
    setAttr(fb, "DPX/FileName", header.fileName, sizeof header.fileName);
    setAttr(fb, "DPX/Version", header.version, sizeof header.version);

    // Taken from element 0, whichever element the caller chose for colour. Code 50 (RGB) gives 3;
    // an unlisted code gives 0, as does code 0.
    const Descriptor* first = findDescriptor(header.image.element[0].descriptor);
    fb.newAttribute<int>("ChannelsInFile", first ? first->channels : 0);
}

} // namespace ZolFB
