#ifndef TIFF_TIFFSTREAM_H
#define TIFF_TIFFSTREAM_H

#include <tiffio.h>

#include <cstddef>
#include <cstdint>

namespace ZolFB {
namespace Tiff {

// The bytes of a file the host's file stream read, and a read position in
// them: the client handle that libtiff passes to the procedures below.
struct StreamHandle
{
    const unsigned char* data;
    size_t size;
    uint64_t position = 0;
};

// The procedures TIFFClientOpen takes for a StreamHandle (as thandle_t).
// read: copies what is left of the request within the bytes, advances, returns the count.
tmsize_t streamRead(thandle_t handle, void* buffer, tmsize_t size);
// write: nothing is written; returns the count asked for.
tmsize_t streamWrite(thandle_t handle, void* buffer, tmsize_t size);
// seek: from the first byte (0), the position (1) or the end (2); a position
// before the first byte fails with -1 and leaves the position. Returns the
// new position; other origins leave it.
toff_t streamSeek(thandle_t handle, toff_t offset, int origin);
int streamClose(thandle_t handle);
toff_t streamSize(thandle_t handle);
// No memory mapping: libtiff reads through streamRead.
int streamMap(thandle_t handle, void** base, toff_t* size);
void streamUnmap(thandle_t handle, void* base, toff_t size);

} // namespace Tiff
} // namespace ZolFB

#endif
