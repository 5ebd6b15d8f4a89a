/*
 * Manages the life of a process: its entry in the global process list, its thread lists,
 * evaluation on a given thread, and documentation and call environment obtained on demand.
 * s_processesMutex guards changes to the global list, while each process's own mutex guards its
 * thread lists. Both constructors enter the process through registerProcess, and the destructor
 * takes it out again once its threads are terminated.
 */
#include "exec/QzProcess.h"

#include "core/Symbol.h"
#include "exec/CallEnvironment.h"
#include "exec/GarbageCollector.h"
#include "modules/Module.h"

#include <algorithm>
#include <mutex>
#include <new>

namespace Qz {

std::vector<Process*, GCAllocator<Process*>> Process::_processes;

namespace {

// Processes may be made and dropped on several system threads.
std::mutex s_processesMutex;

// Holds a process's thread-list mutex for one operation.
class ListLock
{
  public:
    explicit ListLock(pthread_mutex_t& mutex) : m_mutex(mutex) { pthread_mutex_lock(&m_mutex); }
    ~ListLock() { pthread_mutex_unlock(&m_mutex); }
    // A copy would unlock the mutex a second time.
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;

  private:
    pthread_mutex_t& m_mutex;
};

void eraseFirst(Process::ThreadList& list, Thread* thread)
{
    auto it = std::find(list.begin(), list.end(), thread);
    if (it != list.end()) list.erase(it);
}

} // namespace

void* Process::operator new(size_t bytes)
{
    // The calling system thread must be known to the collector before it allocates from it.
    GarbageCollector::registerCurrentThread();
    void* p = GC_MALLOC(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void Process::operator delete(void* p) { GC_FREE(p); }

Process::Process(Context* c) : context(c), rootNode(nullptr), callEnvironment(nullptr), m_ownEnvironment(nullptr)
{
    registerProcess();
}

// Shares the context and root node and copies globals and sizes; threads, documentation, last
// result and call environment are not taken over.
Process::Process(const Process& other)
    : context(other.context), globals(other.globals), rootNode(other.rootNode), callEnvironment(nullptr),
      varyingSizes{other.varyingSizes[0], other.varyingSizes[1], other.varyingSizes[2]}, m_ownEnvironment(nullptr)
{
    registerProcess();
}

void Process::registerProcess()
{
    GarbageCollector::init();
    {
        std::lock_guard<std::mutex> lock(s_processesMutex);
        _processes.push_back(this);
    }
    pthread_mutex_init(&mutex, nullptr);
}

Process::~Process()
{
    // The loop relies on terminate taking the thread out of this list; otherwise it would not end.
    while (!threads.empty())
        threads.front()->terminate();
    {
        std::lock_guard<std::mutex> lock(s_processesMutex);
        auto it = std::find(_processes.begin(), _processes.end(), this);
        // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
        if (it != _processes.end())
        {
            *it = _processes.back();
            _processes.pop_back();
        }
    }
    pthread_mutex_destroy(&mutex);
    delete m_ownEnvironment;
}

Thread* Process::newApplicationThread()
{
    GarbageCollector::registerCurrentThread();
    ListLock lock(mutex);
    Thread* thread = new Thread(this, true);
    applicationThreads.push_back(thread);
    threads.push_back(thread);
    return thread;
}

void Process::releaseApplicationThread(Thread* thread) { delete thread; }

Thread* Process::newProcessThread()
{
    ListLock lock(mutex);
    // A worker without a root node counts as idle.
    for (Thread* thread : processThreads)
        if (!thread->rootNode) return thread;
    Thread* thread = new Thread(this, false);
    processThreads.push_back(thread);
    threads.push_back(thread);
    return thread;
}

void Process::removeThread(Thread* thread)
{
    ListLock lock(mutex);
    eraseFirst(threads, thread);
    // Reads the thread's flag to choose the list, so the thread must still exist here.
    eraseFirst(thread->application ? applicationThreads : processThreads, thread);
}

Value Process::evaluate(Thread* thread)
{
    // Without a root node, as after clearNodes, the previous result is returned again.
    if (rootNode)
    {
        thread->run(rootNode, true);
        lastResult = thread->returnValue;
    }
    return lastResult;
}

Value Process::call(Thread* thread, const Function* function, Thread::ValueVector& args, bool copyBack)
{
    return thread->call(function, args, copyBack);
}

void Process::suspendAll()
{
    ListLock lock(mutex);
    // The caller skips itself, or it would stop while holding the list mutex.
    for (Thread* thread : threads)
        if (!pthread_equal(thread->systemThread, pthread_self())) thread->suspend();
}

void Process::resumeAll()
{
    ListLock lock(mutex);
    for (Thread* thread : threads)
        if (!pthread_equal(thread->systemThread, pthread_self())) thread->resume();
}

Object* Process::documentSymbol(const Symbol* symbol)
{
    // A null entry counts as found, so the module is not asked again.
    if (auto found = documentation.find(symbol); found != documentation.end()) return found->second;
    Module* module = nullptr;
    for (Symbol* s = symbol ? symbol->scope() : nullptr; s && !module; s = s->scope()) module = dynamic_cast<Module*>(s);
    if (!module) return nullptr;
    module->loadDocs(this, context);
    // Looked up again because loadDocs may have added the entry.
    const auto found = documentation.find(symbol);
    return found == documentation.end() ? nullptr : found->second;
}

const CallEnvironment* Process::callEnv()
{
    if (!callEnvironment)
    {
        // Kept apart from callEnvironment so that the destructor deletes only an environment made
        // here, not one given through setCallEnv.
        m_ownEnvironment = new BasicCallEnvironment(this, nullptr);
        callEnvironment = m_ownEnvironment;
    }
    return callEnvironment;
}

} // namespace Qz
