#ifndef QZ_EXEC_GLOBALCELLS_H
#define QZ_EXEC_GLOBALCELLS_H

#include "exec/Collector.h"
#include "exec/Value.h"

#include <lattix/barray.h>

namespace Qz {

// The cells of a process's global variables, in blocks that never move: a
// reference to a global stays valid while the compiler appends more.
class GlobalCells : public lattix::barray<Value, 8, GCAllocator<Value>>
{
  public:
    GlobalCells() = default;
    GlobalCells(const GlobalCells& other) : barray()
    {
        resize(other.size());
        for (size_type i = 0; i < other.size(); ++i)
            (*this)[i] = other[i];
    }
    GlobalCells& operator=(const GlobalCells&) = delete;
};

} // namespace Qz

#endif
