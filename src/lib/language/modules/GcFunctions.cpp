// The runtime module's submodule "gc": the collector steered and queried by
// scripts. enable and disable go through the runtime's disable count, and a
// script's enable only undoes a disable a script made, so scripts cannot
// switch the collector on under an archive reader that holds objects only in
// its own tables. pop_api pops only a policy push_api pushed.

#include "modules/RuntimeFunctions.h"

#include "core/FunctionType.h"
#include "core/Variable.h"
#include "exec/Exception.h"
#include "exec/GarbageCollector.h"
#include "exec/Thread.h"
#include "modules/RuntimeModule.h"
#include "types/Declarations.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <vector>

namespace Qz {

namespace {

// Guards the disable count and the policy list below, which scripts on several threads may change.
std::mutex s_mutex;
// Disables that scripts made and have not undone.
int s_scriptDisables = 0;
// The policies push_api pushed, the latest last.
std::vector<GarbageCollector::API*>& scriptPolicies()
{
    // Built on first use. Callers hold s_mutex for as long as they use the returned reference.
    static std::vector<GarbageCollector::API*> policies;
    return policies;
}

void perform_collection(const Node&, Thread&) { GarbageCollector::collect(); }
bool parallel_enabled(const Node&, Thread&) { return GC_get_parallel() != 0; }
bool all_interior_pointers(const Node&, Thread&) { return GC_get_all_interior_pointers() != 0; }
// The collector counts in an unsigned word; the cast narrows it to the script's 32-bit int.
int32_t num_collections(const Node&, Thread&) { return int32_t(GC_get_gc_no()); }

// Registers a script function together with the thread that asked for it. The two lists are
// extended as a pair, so an entry here has its thread at the same index.
void call_on_collect(const Node& node, Thread& thread)
{
    auto* function = static_cast<FunctionObject*>(node.arg(0)->evalAs<void*>(thread));
    if (!function) throw NilArgumentException(thread, nullptr);
    auto& functions = RuntimeModule::onCollectFunctions;
    // Registering a function again changes nothing: it stays listed once, with the thread that
    // registered it first.
    if (std::find(functions.begin(), functions.end(), function) != functions.end()) return;
    // Comes before the thread's address is stored, so that a failure here leaves neither list
    // changed.
    Thread::addEndCallback(RuntimeModule::forgetThread);
    functions.push_back(function);
    RuntimeModule::onCollectThreads.push_back(&thread);
}

void dump(const Node&, Thread&) { GC_dump(); }

// Undoes one script disable. After disable, disable, enable the count is 1 and one script disable
// is still in force; an enable with the count at 0 returns without touching the runtime's own
// count.
void enable(const Node&, Thread&)
{
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        if (s_scriptDisables == 0) return;
        --s_scriptDisables;
    }
    // Called after the inner block has released s_mutex, so the collector's code does not run
    // under this lock.
    GarbageCollector::enable();
}

void disable(const Node&, Thread&)
{
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        ++s_scriptDisables;
    }
    GarbageCollector::disable();
}

int64_t get_heap_size(const Node&, Thread&) { return int64_t(GC_get_heap_size()); }
int64_t get_free_bytes(const Node&, Thread&) { return int64_t(GC_get_free_bytes()); }
int64_t get_bytes_since_gc(const Node&, Thread&) { return int64_t(GC_get_bytes_since_gc()); }
int64_t get_total_bytes(const Node&, Thread&) { return int64_t(GC_get_total_bytes()); }
void* set_warning_function(const Node&, Thread&) { return nullptr; }

void push_api(const Node& node, Thread& thread)
{
    // Evaluated before the lock is taken: the argument is a script expression that may itself call
    // push_api or disable, and std::mutex cannot be locked twice by one thread.
    const int32_t code = node.arg(0)->evalAs<int32_t>(thread);
    // Codes 1 to 5 choose a specific policy; any other value, such as 0 or -1, falls through to
    // the main heap policy instead of raising an error.
    GarbageCollector::API* (*const push)() = code == 1   ? GarbageCollector::pushAutoreleaseAPI
                                             : code == 2 ? GarbageCollector::pushMallocAutoreleaseAPI
                                             : code == 3 ? GarbageCollector::pushStaticAutoreleaseAPI
                                             : code == 4 ? GarbageCollector::pushStatAPI
                                             : code == 5 ? GarbageCollector::pushMainHeapNoOptAPI
                                                         : GarbageCollector::pushMainHeapAPI;
    // Held across both the push and its recording, so two scripts pushing at once are listed in
    // the order in which their policies were pushed.
    const std::lock_guard<std::mutex> lock(s_mutex);
    scriptPolicies().push_back(push());
}

void pop_api(const Node&, Thread& thread)
{
    {
        const std::lock_guard<std::mutex> lock(s_mutex);
        auto& policies = scriptPolicies();
        // The empty test must come first, since back() needs an element. If a script pushed policy
        // A and the runtime then pushed a different policy B, back() is A while B is current, so
        // this throws and leaves the list as it was.
        if (policies.empty() || policies.back() != GarbageCollector::currentAPI())
            throw ProgramException(thread, "gc.pop_api: the current allocation policy was not pushed by gc.push_api",
                                   nullptr);
        policies.pop_back();
    }
    GarbageCollector::popAPI();
}

} // namespace

// Binds the functions above to their script signatures. The type strings must agree with the C++
// types: "int" goes with int32_t and "int64" with int64_t, both for results and for what evalAs
// reads.
void RuntimeFunctions::declareGcFunctions(Declarations& d)
{
    Context* c = d.context();
    d.function("perform_collection", nodeFunc<void>(perform_collection), 0, "void", {});
    d.function("parallel_enabled", nodeFunc<bool>(parallel_enabled), 0, "bool", {});
    d.function("all_interior_pointers", nodeFunc<bool>(all_interior_pointers), 0, "bool", {});
    d.function("num_collections", nodeFunc<int32_t>(num_collections), 0, "int", {});
    d.function("call_on_collect", nodeFunc<void>(call_on_collect), 0, "void", {"(void;)"});
    d.function("dump", nodeFunc<void>(dump), 0, "void", {});
    d.function("enable", nodeFunc<void>(enable), 0, "void", {});
    d.function("disable", nodeFunc<void>(disable), 0, "void", {});
    d.function("get_heap_size", nodeFunc<int64_t>(get_heap_size), 0, "int64", {});
    d.function("get_free_bytes", nodeFunc<int64_t>(get_free_bytes), 0, "int64", {});
    d.function("get_bytes_since_gc", nodeFunc<int64_t>(get_bytes_since_gc), 0, "int64", {});
    d.function("get_total_bytes", nodeFunc<int64_t>(get_total_bytes), 0, "int64", {});
    d.withParameters("set_warning_function", nodeFunc<void*>(set_warning_function), 0, "(void;string,int64)",
                     new ParameterVariable(c, "func", "(void;string,int64)", 3));
    d.withParameters("push_api", nodeFunc<void>(push_api), 0, "void", new ParameterVariable(c, "api", "int", 3));
    d.function("pop_api", nodeFunc<void>(pop_api), 0, "void", {});
}

} // namespace Qz
