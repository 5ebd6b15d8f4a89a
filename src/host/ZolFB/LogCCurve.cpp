#include <ZolExc/Throw.h>
#include <ZolFB/ColorSpace.h>
#include <ZolFB/Exception.h>
#include <cmath>

namespace ZolFB {

// The curve at EI 800 is the published one (mid grey 0.18 -> 400/1023, toe
// below x = 0.010591). Other exposure indices keep mid grey at 400/1023 and the
// toe at the same log argument (1/9); the black offset scales with 800 / EI and
// the code values per decade grow by 0.11 / 9 of their value per stop.
void getLogCCurveParams(LogCCurveParams& params, const void* /*reserved*/, float exposureIndex)
{
    if (!(exposureIndex > 0.0f))
    {
        ZolExc::throwWith<Exception>("LogC: exposure index must be positive, not ", exposureIndex);
    }
    const double stops = std::log2(double(exposureIndex) / 800.0);
    const double graySignal = 0.18;
    const double toeArgument = 1.0 / 9.0;
    const double blackOffset = 0.052272 * 800.0 / double(exposureIndex);
    const double encodingGain = 0.247190 * (1.0 + 0.11 / 9.0 * stops);
    const double encodingOffset = 400.0 / 1023.0 - encodingGain * std::log10(1.0 + blackOffset);
    const double cutPoint = (toeArgument - blackOffset) * graySignal;
    const double linearSlope = encodingGain / (graySignal * toeArgument * std::log(10.0));
    const double linearCutPoint = encodingGain * std::log10(toeArgument) + encodingOffset;
    const double linearOffset = linearCutPoint - linearSlope * cutPoint;

    params.cutPoint = float(cutPoint);
    params.linearCutPoint = float(linearCutPoint);
    params.linearOffset = float(linearOffset);
    params.linearSlope = float(linearSlope);
    params.blackOffset = float(blackOffset);
    params.graySignal = float(graySignal);
    params.encodingGain = float(encodingGain);
    params.encodingOffset = float(encodingOffset);
    params.blackSignal = float(16.0 / 4095.0);
}

} // namespace ZolFB
