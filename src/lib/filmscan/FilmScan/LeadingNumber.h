#ifndef FILMSCAN_LEADINGNUMBER_H
#define FILMSCAN_LEADINGNUMBER_H

#include <cstdint>
#include <string>

namespace ZolFB {
namespace FilmScan {

// Reads an image side from header text the way atoi does: optional leading
// white space and sign, then the leading decimal digits (0 when there are
// none; what follows them is ignored). Unlike atoi it cannot overflow: false
// when the number is negative or larger than the largest side a header may
// claim (maxFilmScanDimension), so that a hostile value never reaches an
// allocation.
bool leadingImageSide(const std::string& text, uint32_t& side);

} // namespace FilmScan
} // namespace ZolFB

#endif
