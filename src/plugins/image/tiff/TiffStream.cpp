/*
 * Serves libtiff's file calls from bytes already in memory. Read and seek share the handle's
 * position, while write and close leave the handle alone, so the bytes stay their owner's to free.
 */
#include "TiffStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace ZolFB {
namespace Tiff {

namespace {

StreamHandle& streamOf(thandle_t handle) { return *static_cast<StreamHandle*>(handle); }

const toff_t seekFailed = toff_t(-1);

} // namespace

tmsize_t streamRead(thandle_t handle, void* buffer, tmsize_t size)
{
    StreamHandle& s = streamOf(handle);
    // Also keeps the subtraction below from wrapping, as a seek may go past the end.
    if (size <= 0 || s.position >= s.size) return 0;
    const size_t count = std::min<uint64_t>(uint64_t(size), s.size - s.position);
    std::memcpy(buffer, s.data + s.position, count);
    s.position += count;
    return tmsize_t(count);
}

tmsize_t streamWrite(thandle_t, void*, tmsize_t size) { return size; }

toff_t streamSeek(thandle_t handle, toff_t offset, int origin)
{
    StreamHandle& s = streamOf(handle);
    // libtiff passes negative moves as large unsigned offsets.
    const int64_t move = int64_t(offset);
    int64_t base;
    switch (origin)
    {
    case SEEK_SET: base = 0; break;
    case SEEK_CUR: base = int64_t(s.position); break;
    case SEEK_END: base = int64_t(s.size); break;
    default: return s.position;
    }
    // Tested before adding, so the sum cannot overflow. From position 10, a move of -4 gives 6,
    // and -12 fails.
    if (origin == SEEK_SET ? offset > uint64_t(INT64_MAX) : (move < 0 ? base + move < 0 : move > INT64_MAX - base))
        return seekFailed;
    s.position = uint64_t(base + move);
    return s.position;
}

int streamClose(thandle_t) { return 0; }

toff_t streamSize(thandle_t handle) { return streamOf(handle).size; }

int streamMap(thandle_t, void**, toff_t*) { return 0; }

void streamUnmap(thandle_t, void*, toff_t) {}

} // namespace Tiff
} // namespace ZolFB
