#ifndef QZ_MODULES_MATHUTILMODULE_H
#define QZ_MODULES_MATHUTILMODULE_H

#include "exec/Vector.h"
#include "modules/GradientNoise.h"
#include "modules/Module.h"

namespace Qz {

// The built-in module "math_util": shaping functions (clamp, step, linstep,
// smoothstep, hermite, lerp), rotation about an axis, angle conversion,
// random numbers from the C library's generator, and gradient noise with
// its gradient (GradientNoise.h).
class MathUtilModule : public Module
{
  public:
    explicit MathUtilModule(Context* context);
    void load() override;
};

// 0 below the ramp, 1 above it, straight between; with a > b it falls from 1 to 0.
float linstep(float a, float b, float x);
// As linstep with the fade curve 3t^2 - 2t^3.
float smoothstep(float a, float b, float x);
// The cubic a(2t^3 - 3t^2) + b(3t^2 - 2t^3) + c(t^3 - 2t^2 + t) + d(t^3 - t^2):
// the first basis term lacks its constant 1, so the curve runs from 0 at t = 0
// to b - a at t = 1, as scripts expect.
float hermite(float a, float b, float c, float d, float t);
// v turned by angle radians about axis (not normalised), counter-clockwise
// looking down the axis towards the origin.
Vector<float, 3> rotate(Vector<float, 3> v, Vector<float, 3> axis, float angle);
// A normal deviate of mean 0 and deviation sigma (polar method).
float gauss(float sigma);
// A point uniformly distributed in the unit ball.
Vector<float, 3> sphrand();
// m times a uniform draw from [0, 1].
float extrand(float m);

} // namespace Qz

#endif
