#ifndef QZ_EXEC_COLLECTOR_H
#define QZ_EXEC_COLLECTOR_H

// The one place that includes the collector's headers, so that every file of
// the runtime sees them with thread support switched on.
#ifndef GC_THREADS
#define GC_THREADS
#endif
#include <gc/gc.h>
#include <gc/gc_allocator.h>

namespace Qz {

// Containers whose storage the collector scans and frees.
template <typename T>
using GCAllocator = gc_allocator<T>;

// Storage the collector scans but never frees on its own (freed explicitly);
// for data held from memory it does not scan, such as an exception in flight.
template <typename T>
using PinnedAllocator = traceable_allocator<T>;

} // namespace Qz

#endif
