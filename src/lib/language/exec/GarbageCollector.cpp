/*
 * Wraps the Boehm collector and routes typed allocations to the top of a linked stack of policies.
 * Each allocation takes the read side of one lock and asks current() for the policy, while push()
 * and popAPI() take the write side to relink the stack. A separate path handles the end of a
 * collection: the collector's event hook sets only a flag, and runCollectCallbacks() later
 * consumes it outside the collector. init() runs its body once per process, and a thread the
 * collector does not know must go through registerCurrentThread() before it uses collected memory.
 */
#include "exec/GarbageCollector.h"

#include "core/Symbol.h"
#include "exec/AllocationPolicy.h"

#include <atomic>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <pthread.h>
#include <vector>

namespace Qz {

namespace {

// Top of the policy stack, linked through `previous`; null until init() or a push, and again once
// the last policy is popped.
GarbageCollector::API* s_api = nullptr;
// Serves requests while no policy is current (before init, or after the last
// one was popped), so they get collected memory instead of failing.
GCHeapAPI s_heapWithoutPolicy(nullptr);
// Shared by allocations through the current policy, exclusive while the
// policy stack changes.
pthread_rwlock_t s_apiLock = PTHREAD_RWLOCK_INITIALIZER;
// Counts disable() calls not yet matched by enable().
std::atomic<int> s_disabled{0};
std::once_flag s_initOnce;
std::mutex s_callbackMutex;
// A function-local static is built on first use, so a callback can be added even while other
// static objects are still being initialised.
std::vector<GarbageCollector::CollectCallback>& collectCallbacks()
{
    static std::vector<GarbageCollector::CollectCallback> callbacks;
    return callbacks;
}

// Holds the shared lock on the policy stack for one allocation.
class SharedApiLock
{
  public:
    SharedApiLock() { pthread_rwlock_rdlock(&s_apiLock); }
    ~SharedApiLock() { pthread_rwlock_unlock(&s_apiLock); }
    SharedApiLock(const SharedApiLock&) = delete;
    SharedApiLock& operator=(const SharedApiLock&) = delete;
};

// The caller must hold s_apiLock until it has finished with the result, or popAPI() could delete
// the policy in between.
GarbageCollector::API* current() { return s_api ? s_api : &s_heapWithoutPolicy; }

class ExclusiveApiLock
{
  public:
    ExclusiveApiLock() { pthread_rwlock_wrlock(&s_apiLock); }
    ~ExclusiveApiLock() { pthread_rwlock_unlock(&s_apiLock); }
    ExclusiveApiLock(const ExclusiveApiLock&) = delete;
    ExclusiveApiLock& operator=(const ExclusiveApiLock&) = delete;
};

// Unregisters, when its system thread ends, a thread that registerCurrentThread registered.
struct ThreadRegistration
{
    // Stays false for a thread the collector already knew, so that its registration is left to
    // whoever made it.
    bool registeredHere = false;
    ~ThreadRegistration()
    {
        if (registeredHere) GC_unregister_my_thread();
    }
};
thread_local ThreadRegistration t_registration;

// Set by the collector when a collection ends; cleared when the callbacks run.
std::atomic<bool> s_collected{false};
thread_local bool t_inCallbacks = false;

// Runs inside the collector, where allocating or running callbacks is not possible, so it only
// leaves a note.
void noteCollection(GC_EventType event)
{
    if (event == GC_EVENT_END) s_collected = true;
}
// Caches the outcome per thread, so repeated registerCurrentThread() calls return at once.
thread_local bool t_known = false;

} // namespace

void GarbageCollector::init()
{
    std::call_once(s_initOnce, [] {
        if (std::getenv("QZ_GC_INCREMENTAL")) GC_enable_incremental();
        // Must precede GC_init(): pointers into the middle of a block then keep that block alive
        // too.
        GC_set_all_interior_pointers(1);
        GC_init();
        // The collector requires this call before any thread registers itself explicitly.
        GC_allow_register_threads();
        GC_set_on_collection_event(noteCollection);
        ExclusiveApiLock lock;
        // A policy pushed before init() stays on top; the main heap is installed only on an empty
        // stack.
        if (!s_api) s_api = new GCHeapAPI(nullptr);
    });
}

void GarbageCollector::registerCurrentThread()
{
    if (t_known) return;
    init();
    if (!GC_thread_is_registered())
    {
        GC_stack_base base;
        if (GC_get_stack_base(&base) != GC_SUCCESS)
        {
            std::cerr << "ERROR: cannot find the stack of a thread to register with the collector" << std::endl;
            std::abort();
        }
        GC_register_my_thread(&base);
        t_registration.registeredHere = true;
    }
    t_known = true;
}

template <typename Policy>
GarbageCollector::API* GarbageCollector::push()
{
    // Reading the old top and storing the new one happen under one lock, so two concurrent pushes
    // both end up linked. The policy's constructor must not allocate through this class, as it
    // would request the lock already held here.
    ExclusiveApiLock lock;
    s_api = new Policy(s_api);
    return s_api;
}

GarbageCollector::API* GarbageCollector::pushMainHeapAPI() { return push<GCHeapAPI>(); }
GarbageCollector::API* GarbageCollector::pushMainHeapNoOptAPI() { return push<GCHeapNoOptAPI>(); }
GarbageCollector::API* GarbageCollector::pushAutoreleaseAPI() { return push<GCPoolAPI>(); }
GarbageCollector::API* GarbageCollector::pushMallocAutoreleaseAPI() { return push<GCMallocPoolAPI>(); }
GarbageCollector::API* GarbageCollector::pushStaticAutoreleaseAPI() { return push<GCStaticPoolAPI>(); }
GarbageCollector::API* GarbageCollector::pushStatAPI() { return push<GCStatAPI>(); }

void GarbageCollector::popAPI()
{
    API* popped;
    {
        ExclusiveApiLock lock;
        popped = s_api;
        // Popping an empty stack does nothing.
        if (!popped) return;
        s_api = popped->previous;
    }
    // No allocation can reach it any more; its teardown runs unlocked.
    delete popped;
}

// Unlike current(), this yields null when the stack is empty, not the fallback heap.
GarbageCollector::API* GarbageCollector::currentAPI()
{
    SharedApiLock lock;
    return s_api;
}

void* GarbageCollector::allocate(size_t bytes)
{
    SharedApiLock lock;
    return current()->allocate(bytes);
}

void* GarbageCollector::allocateAtomic(size_t bytes)
{
    SharedApiLock lock;
    return current()->allocateAtomic(bytes);
}

void* GarbageCollector::allocateAtomicOffPage(size_t bytes)
{
    SharedApiLock lock;
    return current()->allocateAtomicOffPage(bytes);
}

void* GarbageCollector::allocateOffPage(size_t bytes)
{
    SharedApiLock lock;
    return current()->allocateOffPage(bytes);
}

void* GarbageCollector::allocateStubborn(size_t bytes)
{
    SharedApiLock lock;
    return current()->allocateStubborn(bytes);
}

void GarbageCollector::beginChangeStubborn(const void* p)
{
    SharedApiLock lock;
    current()->beginChangeStubborn(const_cast<void*>(p));
}

void GarbageCollector::endChangeStubborn(const void* p)
{
    SharedApiLock lock;
    current()->endChangeStubborn(const_cast<void*>(p));
}

// The block goes to the policy on top now, which need not be the one that supplied it.
void GarbageCollector::free(void* p)
{
    SharedApiLock lock;
    current()->free(p);
}

void GarbageCollector::collect()
{
    GC_gcollect();
    runCollectCallbacks();
}

// Calls nest: after two disable() calls, one enable() leaves the count at 1 and isEnabled() still
// answers false.
void GarbageCollector::disable()
{
    ++s_disabled;
    GC_disable();
}

void GarbageCollector::enable()
{
    --s_disabled;
    GC_enable();
}

bool GarbageCollector::isEnabled() { return s_disabled == 0; }

// Nothing asks for a collection ahead of the collector's own schedule.
bool GarbageCollector::needsCollection() { return false; }

void GarbageCollector::clearRoots() { GC_clear_roots(); }

// The collector takes a start and an end address: 0x20 bytes at 0x1000 become the range 0x1000 to
// 0x1020.
void GarbageCollector::addRoot(void* address, size_t length)
{
    GC_add_roots(address, static_cast<char*>(address) + length);
}

void GarbageCollector::removeRoot(void* address, size_t length)
{
    GC_remove_roots(address, static_cast<char*>(address) + length);
}

// Interior pointers count as well, since GC_base() finds the start of the enclosing block and
// gives null outside the collected heap.
bool GarbageCollector::isGCPointer(const void* p) { return GC_base(const_cast<void*>(p)) != nullptr; }

// A test by shape: `p` must start a block large enough for a Symbol whose first five words all
// point into collected blocks. The base test comes before GC_size(), which expects the start of a
// block.
bool GarbageCollector::isGCPointerSymbol(const void* p)
{
    if (!p || GC_base(const_cast<void*>(p)) != p || GC_size(p) < sizeof(Symbol)) return false;
    void* const* words = static_cast<void* const*>(p);
    for (int i = 0; i < 5; ++i)
        if (!isGCPointer(words[i])) return false;
    return true;
}

void GarbageCollector::debugFinalizer(void* object, void* name)
{
    std::cout << "DEBUG: finalizer " << object;
    if (name) std::cout << ", name = " << static_cast<const char*>(name);
    std::cout << std::endl;
}

// Duplicates are kept, so a callback added twice runs twice per round.
void GarbageCollector::addCollectCallback(CollectCallback callback)
{
    std::lock_guard<std::mutex> lock(s_callbackMutex);
    collectCallbacks().push_back(callback);
}

void GarbageCollector::runCollectCallbacks()
{
    // The nesting test comes first, so a collection made by a callback leaves the flag set for the
    // next outer call. The exchange lets just one of several threads take a round.
    if (t_inCallbacks || !s_collected.exchange(false)) return;
    std::vector<CollectCallback> callbacks;
    {
        std::lock_guard<std::mutex> lock(s_callbackMutex);
        // Callbacks run from a copy with the mutex released, so one may call addCollectCallback()
        // without deadlock; its addition joins the next round.
        callbacks = collectCallbacks();
    }
    t_inCallbacks = true;
    try
    {
        for (CollectCallback callback : callbacks)
            callback();
    }
    catch (...)
    {
        // Without this reset, a throwing callback would stop this thread from ever running
        // callbacks again.
        t_inCallbacks = false;
        throw;
    }
    t_inCallbacks = false;
}

} // namespace Qz
