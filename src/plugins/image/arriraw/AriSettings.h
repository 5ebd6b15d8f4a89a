#ifndef ARI_ARISETTINGS_H
#define ARI_ARISETTINGS_H

#include <ArriRaw/ArriRaw.h>
#include <ZolFB/FrameBuffer.h>

#include <string>

namespace ZolFB {
namespace ARI {

// De-Bayering: the index of the plug-in's table (0 to 5, and 6 for "fast",
// which decodes nothing) and the SDK's mode of each index.
constexpr int fastDebayer = 6;
// The index of a name (-1 for none), the first name of an index, the SDK mode of an index below 6.
int debayerIndexNamed(const std::string& name);
std::string debayerName(int index);
ArriRaw::DeBayeringMode sdkDebayerMode(int index);

// Colour spaces by the SDK's value (0 to 12): -1 for an unknown name; empty for an unknown value.
int colorSpaceNamed(const std::string& name);
std::string colorSpaceName(int value);
constexpr int acesColorSpace = 3;

// Downscale modes: the SDK's value of a name (-1 for none), and the name of a value (empty for none).
int downscaleModeNamed(const std::string& name);
std::string downscaleModeName(int value);
// Values from this one on choose the native mode from the file's active width.
constexpr int automaticDownscale = 139;
// The native mode of an active image width, or -1 to keep the file's own.
int nativeDownscaleMode(uint32_t activeWidth);

// The transfer function and primaries of a colour space, as the decoder
// attributes describe it.
void setColorDescription(FrameBuffer& fb, int colorSpace, bool colorimetric);

} // namespace ARI
} // namespace ZolFB

#endif
