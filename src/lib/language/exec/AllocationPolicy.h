#ifndef QZ_EXEC_ALLOCATIONPOLICY_H
#define QZ_EXEC_ALLOCATIONPOLICY_H

#include "exec/GarbageCollector.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

namespace Qz {

// The collected heap with the collector's hints.
class GCHeapAPI : public GarbageCollector::API
{
  public:
    using API::API;
    void* allocate(size_t bytes) override;
    void* allocateAtomic(size_t bytes) override;
    void* allocateAtomicOffPage(size_t bytes) override;
    void* allocateOffPage(size_t bytes) override;
    void* allocateStubborn(size_t bytes) override;
    void beginChangeStubborn(void* p) override;
    void endChangeStubborn(void* p) override;
    void free(void* p) override;
};

// The collected heap, every request as a plain scanned block, no hints.
class GCHeapNoOptAPI : public GarbageCollector::API
{
  public:
    using API::API;
    void* allocate(size_t bytes) override;
    void* allocateAtomic(size_t bytes) override { return allocate(bytes); }
    void* allocateAtomicOffPage(size_t bytes) override { return allocate(bytes); }
    void* allocateOffPage(size_t bytes) override { return allocate(bytes); }
    void* allocateStubborn(size_t bytes) override { return allocate(bytes); }
    void beginChangeStubborn(void*) override {}
    void endChangeStubborn(void*) override {}
    void free(void*) override {}
};

// A pool: the collected heap, counting the blocks and bytes handed out while
// it is current. Popping it frees nothing: a block handed out by a pool may
// still be reachable then, so every block stays with the collector, which
// reclaims it once nothing refers to it.
class GCPoolAPI : public GCHeapAPI
{
  public:
    using GCHeapAPI::GCHeapAPI;
    void* allocate(size_t bytes) override { return record(GCHeapAPI::allocate(bytes), bytes); }
    void* allocateAtomic(size_t bytes) override { return record(GCHeapAPI::allocateAtomic(bytes), bytes); }
    void* allocateAtomicOffPage(size_t bytes) override
    {
        return record(GCHeapAPI::allocateAtomicOffPage(bytes), bytes);
    }
    void* allocateOffPage(size_t bytes) override { return record(GCHeapAPI::allocateOffPage(bytes), bytes); }

    uint64_t blockCount() const { return m_blocks; }
    uint64_t byteTotal() const { return m_bytes; }

  protected:
    void* record(void* block, size_t bytes);

  private:
    std::atomic<uint64_t> m_blocks{0};
    std::atomic<uint64_t> m_bytes{0};
};

// The pool kinds that took memory outside the collector: their blocks are
// collected blocks too (memory the collector neither scans nor frees would
// hide the objects stored in it and die under them when popped), and they
// give no hints and take nothing back early.
class GCMallocPoolAPI : public GCPoolAPI
{
  public:
    using GCPoolAPI::GCPoolAPI;
    void* allocateStubborn(size_t bytes) override { return record(GCHeapAPI::allocate(bytes), bytes); }
    void beginChangeStubborn(void*) override {}
    void endChangeStubborn(void*) override {}
    void free(void*) override {}
};

class GCStaticPoolAPI : public GCMallocPoolAPI
{
  public:
    using GCMallocPoolAPI::GCMallocPoolAPI;
};

// Counts requests by size and forwards them to the policy below it; prints
// the counts when popped.
class GCStatAPI : public GarbageCollector::API
{
  public:
    using API::API;
    ~GCStatAPI() override;
    void* allocate(size_t bytes) override { return count(bytes), previous->allocate(bytes); }
    void* allocateAtomic(size_t bytes) override { return count(bytes), previous->allocateAtomic(bytes); }
    void* allocateAtomicOffPage(size_t bytes) override
    {
        return count(bytes), previous->allocateAtomicOffPage(bytes);
    }
    void* allocateOffPage(size_t bytes) override { return count(bytes), previous->allocateOffPage(bytes); }
    void* allocateStubborn(size_t bytes) override { return count(bytes), previous->allocateStubborn(bytes); }
    void beginChangeStubborn(void* p) override { previous->beginChangeStubborn(p); }
    void endChangeStubborn(void* p) override { previous->endChangeStubborn(p); }
    void free(void* p) override { previous->free(p); }

  private:
    void count(size_t bytes);

    std::mutex m_mutex;
    std::map<size_t, uint64_t> m_counts;
};

} // namespace Qz

#endif
