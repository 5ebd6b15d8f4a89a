#ifndef QZ_EXEC_QZPROCESS_H
#define QZ_EXEC_QZPROCESS_H

#include "exec/Collector.h"
#include "exec/GlobalCells.h"
#include "exec/Thread.h"
#include "exec/Value.h"

#include <cstdint>
#include <map>
#include <pthread.h>
#include <vector>

namespace Qz {

class CallEnvironment;
class Context;
class Function;
class Node;
class Object;
class Symbol;

// One program under evaluation: its context, globals, root node and threads.
// Processes live on the collected heap.
class Process
{
  public:
    using ThreadList = std::vector<Thread*, GCAllocator<Thread*>>;
    using Documentation =
        std::map<const Symbol*, Object*, std::less<const Symbol*>, GCAllocator<std::pair<const Symbol* const, Object*>>>;

    explicit Process(Context* context);
    Process(const Process& other);
    ~Process();
    Process& operator=(const Process&) = delete;

    static void* operator new(size_t bytes);
    static void operator delete(void* p);

    Thread* newApplicationThread();
    void releaseApplicationThread(Thread* thread);
    // The first idle worker, or a new one. Not reserved: a second call before
    // work is handed over returns the same thread.
    Thread* newProcessThread();
    void removeThread(Thread* thread);

    Value evaluate(Thread* thread);
    Value call(Thread* thread, const Function* function, Thread::ValueVector& args, bool copyBack);
    void clearNodes() { rootNode = nullptr; }
    void suspendAll();
    void resumeAll();

    // The symbol's documentation object; when it has none yet, the nearest
    // module around the symbol reads its documentation file first. Null
    // when there is none.
    Object* documentSymbol(const Symbol* symbol);

    void setCallEnv(const CallEnvironment* environment) { callEnvironment = environment; }
    const CallEnvironment* callEnv();

    static std::vector<Process*, GCAllocator<Process*>> _processes;

    Context* context;
    pthread_mutex_t mutex;
    ThreadList threads;
    ThreadList applicationThreads;
    ThreadList processThreads;
    GlobalCells globals;
    Node* rootNode;
    Documentation documentation;
    Value lastResult;
    const CallEnvironment* callEnvironment;
    // Sizes scripts keep for themselves (runtime.varying_size); copied with the process.
    int64_t varyingSizes[3] = {0, 0, 0};

  private:
    void registerProcess();
    // The environment callEnv made, which the process deletes.
    CallEnvironment* m_ownEnvironment;
};

} // namespace Qz

#endif
