#ifndef BMDOUTPUT_HDRMETADATA_H
#define BMDOUTPUT_HDRMETADATA_H

#include <DeckLinkAPI.h>

#include <cstdint>
#include <string>

namespace BmdOutput {

// Mastering-display and content-light values sent with every frame for HDMI
// HDR signalling.
struct HDRMetadata
{
    double redPrimaryX = 0.0;
    double redPrimaryY = 0.0;
    double greenPrimaryX = 0.0;
    double greenPrimaryY = 0.0;
    double bluePrimaryX = 0.0;
    double bluePrimaryY = 0.0;
    double whitePointX = 0.0;
    double whitePointY = 0.0;
    double minMasteringLuminance = 0.0;
    double maxMasteringLuminance = 0.0;
    double maxContentLightLevel = 0.0;
    double maxFrameAverageLightLevel = 0.0;
    int64_t electroOpticalTransferFunction = 0;
};

// Reads "rx,ry,gx,gy,bx,by,wx,wy,minML,maxML,mCLL,mFALL,eotf" into metadata:
// each field's numeric prefix (0 when it has none), eotf an integer. Each
// field ended by a comma is stored as it is read; false when fewer than
// twelve commas end the text, with the fields read before kept.
bool parseHDRMetadata(const std::string& text, HDRMetadata& metadata);

// One line per value, label padded to 32 characters.
std::string dumpHDRMetadata(const HDRMetadata& metadata);

// Writes metadata (Rec. 2020 colour space) into the frame's metadata
// extensions. A value the frame refuses is skipped, with a warning when verbose.
void setHDRMetadataOnFrame(const HDRMetadata& metadata, IDeckLinkVideoFrame* frame, bool verbose);

} // namespace BmdOutput

#endif
