/*
 * Turns HDR values from comma-separated text into a struct, prints that struct, and writes it into
 * a DeckLink frame. Two tables of member pointers drive the work: one gives the text order for
 * both parsing and printing, the other pairs each member with its DeckLink metadata ID. The
 * integer transfer function is in neither table, so each function handles it separately after or
 * before its loop.
 */
#include "HDRMetadata.h"

#include "DeckLinkOwned.h"

#include <cstdlib>
#include <iomanip>
#include <iostream>
#include <sstream>

namespace BmdOutput {

namespace {

// One row ties a printed label to the member it stands for, so the parser and the dump share a
// single order. Moving a row changes which position of the input text fills which member.
struct RealField
{
    const char* name;
    double HDRMetadata::*member;
};

// The real fields in text order.
const RealField realFields[] = {
    {"redPrimaryX", &HDRMetadata::redPrimaryX},
    {"redPrimaryY", &HDRMetadata::redPrimaryY},
    {"greenPrimaryX", &HDRMetadata::greenPrimaryX},
    {"greenPrimaryY", &HDRMetadata::greenPrimaryY},
    {"bluePrimaryX", &HDRMetadata::bluePrimaryX},
    {"bluePrimaryY", &HDRMetadata::bluePrimaryY},
    {"whitePointX", &HDRMetadata::whitePointX},
    {"whitePointY", &HDRMetadata::whitePointY},
    {"minMasteringLuminance", &HDRMetadata::minMasteringLuminance},
    {"maxMasteringLuminance", &HDRMetadata::maxMasteringLuminance},
    {"maxContentLightLevel", &HDRMetadata::maxContentLightLevel},
    {"maxFrameAverageLightLevel", &HDRMetadata::maxFrameAverageLightLevel},
};

// The member pointer makes this order independent of the text order: here the maximum mastering
// luminance comes before the minimum, in the text it comes after.
struct FrameValue
{
    BMDDeckLinkFrameMetadataID id;
    double HDRMetadata::*member;
    // Used only to word the warning when the frame refuses the value.
    const char* what;
};

// The real values a frame carries, in the order they are set.
const FrameValue frameValues[] = {
    {bmdDeckLinkFrameMetadataHDRDisplayPrimariesRedX, &HDRMetadata::redPrimaryX, "primaries red X"},
    {bmdDeckLinkFrameMetadataHDRDisplayPrimariesRedY, &HDRMetadata::redPrimaryY, "primaries red Y"},
    {bmdDeckLinkFrameMetadataHDRDisplayPrimariesGreenX, &HDRMetadata::greenPrimaryX, "primaries green X"},
    {bmdDeckLinkFrameMetadataHDRDisplayPrimariesGreenY, &HDRMetadata::greenPrimaryY, "primaries green Y"},
    {bmdDeckLinkFrameMetadataHDRDisplayPrimariesBlueX, &HDRMetadata::bluePrimaryX, "primaries blue X"},
    {bmdDeckLinkFrameMetadataHDRDisplayPrimariesBlueY, &HDRMetadata::bluePrimaryY, "primaries blue Y"},
    {bmdDeckLinkFrameMetadataHDRWhitePointX, &HDRMetadata::whitePointX, "primaries white X"},
    {bmdDeckLinkFrameMetadataHDRWhitePointY, &HDRMetadata::whitePointY, "primaries white Y"},
    {bmdDeckLinkFrameMetadataHDRMaxDisplayMasteringLuminance, &HDRMetadata::maxMasteringLuminance,
     "max display mastering luminance"},
    {bmdDeckLinkFrameMetadataHDRMinDisplayMasteringLuminance, &HDRMetadata::minMasteringLuminance,
     "min display mastering luminance"},
    {bmdDeckLinkFrameMetadataHDRMaximumContentLightLevel, &HDRMetadata::maxContentLightLevel,
     "maximum content light level"},
    {bmdDeckLinkFrameMetadataHDRMaximumFrameAverageLightLevel, &HDRMetadata::maxFrameAverageLightLevel,
     "maximum frame average light level"},
};

// The longest label, "electroOpticalTransferFunction:", has 31 characters, so 32 still leaves one
// space before its value.
const int labelWidth = 32;

} // namespace

bool parseHDRMetadata(const std::string& text, HDRMetadata& metadata)
{
    size_t start = 0;
    for (const RealField& field : realFields)
    {
        // With "0.708,0.292,..." the first comma is at 5, so characters 0 to 4 give 0.708 and the
        // next field starts at 6. The twelfth real field needs its comma too, since the integer
        // follows it.
        const size_t comma = text.find(',', start);
        if (comma == std::string::npos) return false;
        // strtod and strtoll read as atof and atoll do, with out-of-range values defined.
        metadata.*field.member = std::strtod(text.substr(start, comma - start).c_str(), nullptr);
        start = comma + 1;
    }
    // Takes all the remaining text: "2" gives 2, and an empty rest after the twelfth comma gives 0
    // and still counts as success.
    metadata.electroOpticalTransferFunction = std::strtoll(text.substr(start).c_str(), nullptr, 10);
    return true;
}

std::string dumpHDRMetadata(const HDRMetadata& metadata)
{
    std::ostringstream text;
    // Left alignment stays set on the stream, but setw lasts for one insertion only and is
    // therefore repeated for each label.
    text << std::left;
    // Name and colon are joined before padding, so the spaces follow the colon.
    for (const RealField& field : realFields)
        text << std::setw(labelWidth) << std::string(field.name) + ":" << metadata.*field.member << "\n";
    text << std::setw(labelWidth) << "electroOpticalTransferFunction:" << metadata.electroOpticalTransferFunction
         << "\n";
    return text.str();
}

void setHDRMetadataOnFrame(const HDRMetadata& metadata, IDeckLinkVideoFrame* frame, bool verbose)
{
    if (!frame) return;
    void* found = nullptr;
    if (frame->QueryInterface(IID_IDeckLinkVideoFrameMutableMetadataExtensions, &found) != S_OK || !found)
    {
        if (verbose) std::cout << "WARNING: Failed to query HDR metadata extensions interface" << std::endl;
        return;
    }
    // A successful query added a reference; the owner gives it back on return.
    const Owned<IDeckLinkVideoFrameMutableMetadataExtensions> extensions(
        static_cast<IDeckLinkVideoFrameMutableMetadataExtensions*>(found));
    // Reports a refusal without stopping, so one unsupported value does not keep the later ones
    // from being set.
    const auto check = [verbose](HRESULT result, const char* what) {
        if (result != S_OK && verbose) std::cout << "WARNING: Failed to set " << what << " metadata" << std::endl;
    };
    check(extensions->SetInt(bmdDeckLinkFrameMetadataColorspace, bmdColorspaceRec2020), "colorspace");
    check(extensions->SetInt(bmdDeckLinkFrameMetadataHDRElectroOpticalTransferFunc,
                             metadata.electroOpticalTransferFunction),
          "EOTF");
    for (const FrameValue& value : frameValues) check(extensions->SetFloat(value.id, metadata.*value.member), value.what);
}

} // namespace BmdOutput
