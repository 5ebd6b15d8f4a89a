// Signal routing from the frame stores to the outputs, one operation per
// layout. Each programs only the HDMI metadata for now; the crosspoint
// connections come with the frame path.
#include "KonaVideoDevice.h"

namespace AjaOutput {

void KonaVideoDevice::routeMonoRGB(NTV2Standard, const KonaVideoFormat&, const KonaDataFormat&)
{
    setHDMIHDRMetadata();
}

void KonaVideoDevice::routeStereoRGB(NTV2Standard, const KonaVideoFormat&, const KonaDataFormat&)
{
    setHDMIHDRMetadata();
}

void KonaVideoDevice::routeQuadRGB(NTV2Standard, const KonaVideoFormat&, const KonaDataFormat&)
{
    setHDMIHDRMetadata();
}

void KonaVideoDevice::routeMonoYUV(NTV2Standard, const KonaVideoFormat&, const KonaDataFormat&)
{
    setHDMIHDRMetadata();
}

void KonaVideoDevice::routeStereoYUV(NTV2Standard, const KonaVideoFormat&, const KonaDataFormat&)
{
    setHDMIHDRMetadata();
}

void KonaVideoDevice::routeQuadYUV(NTV2Standard, const KonaVideoFormat&, const KonaDataFormat&)
{
    setHDMIHDRMetadata();
}

} // namespace AjaOutput
