#ifndef QZ_MODULES_RUNTIMEMODULE_H
#define QZ_MODULES_RUNTIMEMODULE_H

#include "exec/Collector.h"
#include "modules/Module.h"

#include <iosfwd>
#include <vector>

namespace Qz {

class FunctionObject;
class Node;
class Symbol;
class Thread;

// The built-in module "runtime": evaluation of text, loading of modules by
// name, how the runtime was built, the symbol tree and reflection through
// typed handles, the backtrace, and its submodule "gc" that steers and
// queries the collector.
class RuntimeModule : public Module
{
  public:
    RuntimeModule(Context* context, const char* name);

    void load() override;

    // Once per runtime: the call-on-collect functions run after collections
    // from then on (see GarbageCollector::runCollectCallbacks).
    static void init();

    // Functions scripts registered with gc.call_on_collect, each with the
    // thread that registered it, until that thread ends.
    static std::vector<FunctionObject*, GCAllocator<FunctionObject*>> onCollectFunctions;
    static std::vector<Thread*, GCAllocator<Thread*>> onCollectThreads;
    // Drops what the thread registered: nothing would be left to run it on.
    static void forgetThread(Thread* thread);

  private:
    // The declarations of the submodule "gc".
    Module* makeGcModule();
};

// Runs every call-on-collect function.
void gc_cb();

// One line per symbol from s down (its address, then its printed form),
// indented one space per level; each child's bucket number before it. With
// primaryOnly only symbols with the primary flag get a line.
std::ostream& dumpSymbols(std::ostream& out, Symbol* s, int depth, bool primaryOnly);

} // namespace Qz

#endif
