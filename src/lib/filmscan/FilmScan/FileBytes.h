#ifndef FILMSCAN_FILEBYTES_H
#define FILMSCAN_FILEBYTES_H

#include <cstdint>
#include <cstdio>

namespace ZolFB {
namespace FilmScan {

// The bytes of a regular file after its current position, so that a reader
// can refuse a header that claims more than the file holds before it
// allocates anything; -1 when that cannot be told (a pipe, a device).
int64_t bytesLeftIn(std::FILE* file);

} // namespace FilmScan
} // namespace ZolFB

#endif
