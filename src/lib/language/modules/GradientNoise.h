#ifndef QZ_MODULES_GRADIENTNOISE_H
#define QZ_MODULES_GRADIENTNOISE_H

#include "exec/Vector.h"

namespace Qz {

// Lattice gradient noise in one to three dimensions: gradients of length 1.1
// at the integer points, blended with the fade curve 3t^2 - 2t^3. It is 0 at
// every lattice point, repeats every 256 along each axis and stays within
// 1.1 * sqrt(n). A coordinate whose integer part needs more than 32 bits
// saturates to the nearest 32-bit value, NaN to 0; a coordinate that is not
// finite is taken as that lattice point.
float noise1(float x);
float noise2(const float* p);
float noise2(const Vector<float, 2>& p);
float noise3(const float* p);
float noise3(const Vector<float, 3>& p);

// The noise value, with its derivative or gradient written to d.
float noiseAndGrad1(float x, float& d);
float noiseAndGrad2(const float* p, float* d);
float noiseAndGrad3(const float* p, float* d);

// The derivative or gradient alone.
float dnoise1(float x);
Vector<float, 2> dnoise2(const Vector<float, 2>& p);
Vector<float, 3> dnoise3(const Vector<float, 3>& p);

} // namespace Qz

#endif
