#ifndef R3D_DECODESETTINGS_H
#define R3D_DECODESETTINGS_H

#include <R3DSDK/R3DSDK.h>
#include <ZolFB/FrameBuffer.h>

#include <string>
#include <vector>

namespace ZolMovie {
namespace R3D {

// The names of the six decode settings, as string attributes of the plug-in
// object and of the readers.
extern const char* const VideoDecodeMode;
extern const char* const VideoPixelType;
extern const char* const ImageGammaCurve;
extern const char* const ImageColorSpace;
extern const char* const HdrBlendAlgorithm;
extern const char* const HdrBias;

// Each setting's value from its text (exact names of the SDK's enumerators;
// any other text gives the default row), and back.
R3DSDK::VideoDecodeMode decodeModeNamed(const std::string& name);
R3DSDK::VideoPixelType pixelTypeNamed(const std::string& name);
R3DSDK::ImageGammaCurve gammaCurveNamed(const std::string& name);
R3DSDK::ImageColorSpace colorSpaceNamed(const std::string& name);
R3DSDK::HdrBlendAlgorithm blendAlgorithmNamed(const std::string& name);
std::string nameOf(R3DSDK::VideoDecodeMode mode);
std::string nameOf(R3DSDK::VideoPixelType type);
std::string nameOf(R3DSDK::ImageGammaCurve curve);
std::string nameOf(R3DSDK::ImageColorSpace space);
std::string nameOf(R3DSDK::HdrBlendAlgorithm algorithm);

// How much a decode mode shrinks the clip's width and height.
int divisorOf(R3DSDK::VideoDecodeMode mode);

// The frame buffer a pixel type is decoded into.
struct PixelShape
{
    bool planar;
    ZolFB::FrameBuffer::DataType dataType;
    std::vector<std::string> channels; // one plane each when planar
};
const PixelShape& shapeOf(R3DSDK::VideoPixelType type);
bool isHalfFloat(R3DSDK::VideoPixelType type);

// Sets the transfer function of a gamma curve, when it has one in the host's names.
void setTransferFunction(ZolFB::FrameBuffer& fb, R3DSDK::ImageGammaCurve curve);
// Sets the colour-space name and chromaticities that a colour space has; with
// the ACES pixel type, those of ACES instead.
void setColorSpace(ZolFB::FrameBuffer& fb, R3DSDK::ImageColorSpace space, R3DSDK::VideoPixelType type);

} // namespace R3D
} // namespace ZolMovie

#endif
