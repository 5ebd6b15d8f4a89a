#ifndef QZ_MODULES_NOISETABLES_H
#define QZ_MODULES_NOISETABLES_H

#include <cstdint>

namespace Qz::NoiseTables {

// A permutation of 0 to 255, indexed by a lattice coordinate modulo 256.
extern const uint8_t permutation[256];
// Gradient vectors (x, y, z) of length 1.1, indexed by a permutation value.
extern const float gradients[256][3];

} // namespace Qz::NoiseTables

#endif
