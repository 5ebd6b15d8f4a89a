#ifndef ZOLFB_COLORSPACE_H
#define ZOLFB_COLORSPACE_H

#include <string>

namespace ZolFB {

// The names of colour spaces, transfer functions and colour attribute keys.
// Frame buffers store and compare only what these return.
class ColorSpace
{
  public:
    // Colour spaces and transfer functions.
    static const std::string& Linear();
    static const std::string& sRGB();
    static const std::string& Rec709();
    static const std::string& Rec601();
    static const std::string& Rec2020();
    static const std::string& CineonLog();
    static const std::string& Gamma();
    static const std::string& ACES();
    static const std::string& CIEXYZ();
    static const std::string& Generic();
    static const std::string& SMPTE_C();
    static const std::string& SMPTE240M();
    static const std::string& SMPTE2084();
    static const std::string& HybridLogGamma();
    static const std::string& ICCProfile();
    static const std::string& AdobeRGB();
    static const std::string& P3();
    static const std::string& LinearScale();
    static const std::string& NonColorData();
    static const std::string& None();
    static const std::string& ArriLogC();
    static const std::string& ArriLogCFilm();
    static const std::string& ArriSceneReferred();
    static const std::string& ArriWideGamut();
    static const std::string& RedLog();
    static const std::string& RedLogFilm();
    static const std::string& RedSpace();
    static const std::string& RedColor();
    static const std::string& RedColor2();
    static const std::string& RedColor3();
    static const std::string& RedColor4();
    static const std::string& DragonColor();
    static const std::string& DragonColor2();
    static const std::string& RedWideGamut();

    // Attribute keys and their values. Gamma() is also the key of the float gamma.
    static const std::string& TransferFunction();
    static const std::string& Primaries();
    static const std::string& Conversion();
    static const std::string& Range();
    static const std::string& FullRange();
    static const std::string& VideoRange();
    static const std::string& ChromaPlacement();
    static const std::string& Left();
    static const std::string& Center();
    static const std::string& TopLeft();
    static const std::string& Top();
    static const std::string& BottomLeft();
    static const std::string& Bottom();
    static const std::string& WhitePoint();
    static const std::string& BlackPoint();
    static const std::string& BreakPoint();
    static const std::string& WhitePrimary();
    static const std::string& RedPrimary();
    static const std::string& GreenPrimary();
    static const std::string& BluePrimary();
    static const std::string& AdoptedNeutral();
    // A 4 x 4 float matrix from the image's RGB to CIE XYZ, rows first.
    static const std::string& RGBtoXYZMatrix();
    static const std::string& ICCProfileData();
    static const std::string& ICCProfileDescription();
    static const std::string& LogCCutPoint();
    static const std::string& LogCLinearCutPoint();
    static const std::string& LogCLinearOffset();
    static const std::string& LogCLinearSlope();
    static const std::string& LogCBlackOffset();
    static const std::string& LogCGraySignal();
    static const std::string& LogCEncodingGain();
    static const std::string& LogCEncodingOffset();
    static const std::string& LogCBlackSignal();
};

// The LogC curve of one exposure index (EI), for scene-linear x (0.18 = mid grey):
//   x > cutPoint:  code = encodingGain * log10(x / graySignal + blackOffset) + encodingOffset
//   otherwise:     code = linearSlope * x + linearOffset
// linearCutPoint is the code at cutPoint; blackSignal the sensor black (16/4095).
// Mid grey codes to 400/1023 at every EI; EI 800 gives the published curve.
struct LogCCurveParams
{
    float cutPoint = 0;
    float linearCutPoint = 0;
    float linearOffset = 0;
    float linearSlope = 0;
    float blackOffset = 0;
    float graySignal = 0;
    float encodingGain = 0;
    float encodingOffset = 0;
    float blackSignal = 0;
};

// Fills `params` for `exposureIndex`; `reserved` must be null. Throws
// ZolFB::Exception for an exposure index that is not positive.
void getLogCCurveParams(LogCCurveParams& params, const void* reserved, float exposureIndex);

} // namespace ZolFB

#endif
