#ifndef QZ_EXEC_GARBAGECOLLECTOR_H
#define QZ_EXEC_GARBAGECOLLECTOR_H

#include "exec/Collector.h"

#include <cstddef>
#include <new>

namespace Qz {

class Process;

// Static interface over the collector: initialisation, collection, roots and
// the stack of allocation policies that the runtime's typed allocations use.
//
// The policy stack may be pushed and popped while other interpreter threads
// allocate: every allocation through the current policy holds a shared lock,
// pushing and popping hold it exclusively, so no thread ever uses a policy
// that is being torn down.
class GarbageCollector
{
  public:
    // An allocation policy; the one on top of the stack serves allocations.
    class API
    {
      public:
        explicit API(API* previous) : previous(previous) {}
        virtual ~API() = default;
        API(const API&) = delete;
        API& operator=(const API&) = delete;

        virtual void* allocate(size_t bytes) = 0;
        virtual void* allocateAtomic(size_t bytes) = 0;
        virtual void* allocateAtomicOffPage(size_t bytes) = 0;
        virtual void* allocateOffPage(size_t bytes) = 0;
        virtual void* allocateStubborn(size_t bytes) = 0;
        virtual void beginChangeStubborn(void* p) = 0;
        virtual void endChangeStubborn(void* p) = 0;
        virtual void free(void* p) = 0;

        API* previous;
    };

    using CollectCallback = void (*)();

    static void init();

    // Registers the calling system thread with the collector unless it is
    // known already; a thread registered here is unregistered when it ends.
    static void registerCurrentThread();

    static API* pushMainHeapAPI();
    static API* pushMainHeapNoOptAPI();
    static API* pushAutoreleaseAPI();
    static API* pushMallocAutoreleaseAPI();
    static API* pushStaticAutoreleaseAPI();
    static API* pushStatAPI();
    static void popAPI();
    static API* currentAPI();

    // Allocation through the current policy.
    static void* allocate(size_t bytes);
    static void* allocateAtomic(size_t bytes);
    static void* allocateAtomicOffPage(size_t bytes);
    static void* allocateOffPage(size_t bytes);
    static void* allocateStubborn(size_t bytes);
    static void beginChangeStubborn(const void* p);
    static void endChangeStubborn(const void* p);
    static void free(void* p);

    static void collect();
    static void disable();
    static void enable();
    static bool isEnabled();
    static bool needsCollection();

    static void clearRoots();
    static void addRoot(void* address, size_t length);
    static void removeRoot(void* address, size_t length);

    static bool isGCPointer(const void* p);
    static bool isGCPointerSymbol(const void* p);
    static void debugFinalizer(void* object, void* name);

    static void addCollectCallback(CollectCallback callback);
    // Runs the collect callbacks once when a collection finished since they
    // last ran. Never called inside the collector: collect() calls it after
    // its collection, and an embedding application may call it at any point
    // where scripts may run. A callback that collects does not run them again.
    static void runCollectCallbacks();

    static size_t collectionThreshold() { return 0; }
    static size_t secondaryCollectionThreshold() { return 0; }
    static size_t mainArenaSize() { return 0; }
    static size_t auxArenaSize() { return 0; }
    static void setCollectionThreshold(size_t) {}
    static void setSecondaryCollectionThreshold(size_t) {}
    static void mark(Process*) {}

  private:
    template <typename Policy>
    static API* push();
};

// Allocator of containers whose storage comes from the current policy.
template <typename T>
class QzGCAPI_allocator
{
  public:
    using value_type = T;
    QzGCAPI_allocator() = default;
    template <typename U>
    QzGCAPI_allocator(const QzGCAPI_allocator<U>&) {}

    T* allocate(size_t n)
    {
        void* p = GarbageCollector::allocate(n * sizeof(T));
        if (!p) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    // The collector reclaims the storage.
    void deallocate(T*, size_t) {}

    template <typename U>
    bool operator==(const QzGCAPI_allocator<U>&) const { return true; }
    template <typename U>
    bool operator!=(const QzGCAPI_allocator<U>&) const { return false; }
};

} // namespace Qz

#endif
