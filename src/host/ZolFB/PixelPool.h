#ifndef ZOLFB_PIXELPOOL_H
#define ZOLFB_PIXELPOOL_H

#include <cstddef>

namespace ZolFB {

// Where frame buffers get the pixel memory they allocate themselves. Players
// read frame after frame of one size: large blocks that are given back are kept
// (a few, up to a byte limit) and handed out again, which spares the page
// faults of fresh memory on every frame. Blocks come from, and go back to, the
// C heap, so any of them may also be released with std::free.
//
// As with the host, new pixels hold no defined value: whoever needs zeros (or
// any background) writes them. Sanitizer builds fill every block with a
// pattern so that code reading pixels it never wrote shows up in tests.
namespace PixelPool {

// Memory of `bytes` with undefined contents, or null when there is none.
void* acquire(size_t bytes);
// Gives back a block of `bytes` that acquire() returned.
void release(void* block, size_t bytes);

} // namespace PixelPool

} // namespace ZolFB

#endif
