/*
 * Subtracts the stream position from the file size: at 40 of 100 bytes it gives 60, past the end
 * 0.
 */
#include "FilmScan/FileBytes.h"

#include <sys/stat.h>

namespace ZolFB {
namespace FilmScan {

int64_t bytesLeftIn(std::FILE* file)
{
    struct stat status;
    const long at = std::ftell(file);
    if (at < 0 || ::fstat(fileno(file), &status) != 0 || !S_ISREG(status.st_mode)) return -1;
    return status.st_size > at ? int64_t(status.st_size - at) : 0;
}

} // namespace FilmScan
} // namespace ZolFB
