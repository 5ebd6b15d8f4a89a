#include "exec/AllocationPolicy.h"

#include <iostream>

namespace Qz {

void* GCHeapAPI::allocate(size_t bytes) { return GC_MALLOC(bytes); }
void* GCHeapAPI::allocateAtomic(size_t bytes) { return GC_MALLOC_ATOMIC(bytes); }
void* GCHeapAPI::allocateAtomicOffPage(size_t bytes) { return GC_malloc_atomic_ignore_off_page(bytes); }
void* GCHeapAPI::allocateOffPage(size_t bytes) { return GC_malloc_ignore_off_page(bytes); }
// This collector has no separate stubborn heap: a stubborn block is a plain
// block, and the change brackets only tell it that a finished block was written.
void* GCHeapAPI::allocateStubborn(size_t bytes) { return GC_MALLOC(bytes); }
void GCHeapAPI::beginChangeStubborn(void*) {}
void GCHeapAPI::endChangeStubborn(void* p)
{
    if (p) GC_end_stubborn_change(p);
}
void GCHeapAPI::free(void* p)
{
    if (void* base = GC_base(p)) GC_FREE(base);
}

void* GCHeapNoOptAPI::allocate(size_t bytes) { return GC_MALLOC(bytes); }

void* GCPoolAPI::record(void* block, size_t bytes)
{
    if (block)
    {
        ++m_blocks;
        m_bytes += bytes;
    }
    return block;
}

void GCStatAPI::count(size_t bytes)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_counts[bytes];
}

GCStatAPI::~GCStatAPI()
{
    uint64_t total = 0;
    std::cout << "---memstats---\n";
    for (const auto& entry : m_counts)
    {
        std::cout << entry.first << " -> " << entry.second << "\n";
        total += entry.first * entry.second;
    }
    std::cout << "total = " << total << std::endl;
}

} // namespace Qz
