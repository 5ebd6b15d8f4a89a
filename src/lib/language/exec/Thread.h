#ifndef QZ_EXEC_THREAD_H
#define QZ_EXEC_THREAD_H

#include "exec/Collector.h"
#include "exec/Jump.h"
#include "exec/Node.h"
#include "exec/Value.h"
#include "exec/WorkerHandOff.h"

#include <lattix/barray.h>

#include <cstddef>
#include <cstdint>
#include <pthread.h>
#include <vector>

namespace Qz {

class Function;
class Object;
class Process;
class Symbol;
class Type;

// Evaluates nodes. An application thread evaluates on the system thread of
// its caller; a process thread is a worker system thread that waits for a root
// node, evaluates it and reports completion. Threads live on the collected heap.
class Thread
{
  public:
    enum JumpReason : unsigned
    {
        JumpContinue = 1,
        JumpBreak = 2,
        JumpReturn = 4,
        JumpPatternFail = 8,
        JumpTailFuse = 16,
    };

    // A place that `jump` can return to. Set with qzSetJump on jumpPoint() in
    // the native frame of the node function that pushed it. Every call pushes
    // one, so the environment is left for qzSetJump to fill, never cleared.
    struct JumpPoint
    {
        JumpPoint(uint32_t acceptedReasons, size_t frame, size_t size)
            : mask(acceptedReasons), framePointer(frame), stackSize(size)
        {
        }

        uint32_t mask;
        JumpBuffer env;
        size_t framePointer;
        size_t stackSize;
    };

    // Kept in the native frame of a node function that changes the frame
    // pointer, the stack size or the jump points: `restore` puts them back
    // when the function leaves normally or a native exception passes through
    // it (call it from a catch-all handler that rethrows, or use `guard`).
    //
    // Jumps (return, break, tail calls) leave with longJump across native frames
    // and restore through their jump point instead. Nothing with a destructor
    // or a held lock may live in a frame a jump crosses, so the record has no
    // destructor of its own.
    class StackRecord
    {
      public:
        explicit StackRecord(Thread& thread)
            : m_thread(thread), m_stackSize(thread.stack.size()), m_jumpPointCount(thread.jumpPoints.size()),
              m_framePointer(thread.framePointer)
        {
        }
        void restore() const
        {
            m_thread.framePointer = m_framePointer;
            m_thread.resizeStack(m_stackSize);
            m_thread.cutJumpPoints(m_jumpPointCount);
        }

      private:
        Thread& m_thread;
        size_t m_stackSize;
        size_t m_jumpPointCount;
        size_t m_framePointer;
    };

    // Runs `body` under a StackRecord: restored on return and on a native exception.
    template <typename Body>
    auto guard(Body body) -> decltype(body())
    {
        const StackRecord record(*this);
        try
        {
            auto result = body();
            record.restore();
            return result;
        }
        catch (...)
        {
            record.restore();
            throw;
        }
    }

    // One active language call found by backtrace.
    struct BackTraceFrame
    {
        const Node* node = nullptr;
        const Symbol* symbol = nullptr;
        unsigned short linenum = 0;
        unsigned short charnum = 0;
        const char* sourceFileName = nullptr;
    };
    // Kept in pinned storage: an exception in flight holds one where the collector does not look.
    using Backtrace = std::vector<BackTraceFrame, PinnedAllocator<BackTraceFrame>>;

    using ValueStack = lattix::barray<Value, 8, GCAllocator<Value>>;
    using ValueVector = std::vector<Value, GCAllocator<Value>>;

    Thread(Process* process, bool application);
    ~Thread();

    static void* operator new(size_t bytes);
    static void operator delete(void* p);

    // Called with each thread as it ends, before its memory goes: what keeps
    // a thread's address beyond its life forgets it there.
    using EndCallback = void (*)(Thread*);
    static void addEndCallback(EndCallback callback);

    // Evaluation.
    void run(const Node* node, bool wait);
    void go();
    void waitWhileRunning();
    void terminate(bool flag = false);
    void suspend();
    void resume();

    // Calls from native code, on the system thread that owns this application thread.
    Value call(const Function* function, ValueVector& args, bool copyBack);
    Value callMethodByName(const char* name, ValueVector& args, bool copyBack);

    // Stack frames.
    void beginActivation(size_t n) { resizeStack(stack.size() + n); }
    void newStackFrame(size_t n);
    Value& stackSlot(size_t slot) { return stack[framePointer + slot]; }

    // Jump points. Their storage is reserved with the thread, so pushing one
    // on a call allocates nothing until calls nest deeper than ever before.
    void jumpPointBegin(uint32_t mask)
    {
        if (__builtin_expect(jumpPoints.size() == jumpPoints.capacity(), 0)) reserveJumpPoints();
        jumpPoints.emplace_back(mask, framePointer, stack.size());
    }
    JumpBuffer* jumpPoint() { return &jumpPoints.back().env; }
    void jumpPointRestore()
    {
        const JumpPoint& point = jumpPoints.back();
        resizeStack(point.stackSize);
        framePointer = point.framePointer;
    }
    void jumpPointEnd() { jumpPoints.pop_back(); }
    // Leaves for the innermost point that accepts the reason, with the value
    // in returnValue; BadJumpException when none does. Inline: every return
    // jumps, and a native frame less between the jump and its point is a
    // return address less that the processor predicts wrong after it.
    [[noreturn]] __attribute__((always_inline)) void jump(unsigned reason, int, const Value& value)
    {
        for (auto point = jumpPoints.end(); point != jumpPoints.begin();)
        {
            if (!((--point)->mask & reason)) continue;
            // Trivial pops: a call to erase would not be inlined on this cold path.
            while (&jumpPoints.back() != &*point)
                jumpPoints.pop_back();
            returnValue = value;
            longJump(point->env, int(reason));
        }
        throwBadJump();
    }

    // Backtraces and machine state.
    void backtrace(Backtrace& frames) const;
    bool isSymbol(const void* address) const;
    bool isNode(const void* address, int depth) const;
    void* threadState();
    size_t threadStateSize() const;

    Process* process;
    const Node* rootNode;
    size_t initialStackSize;
    ValueStack stack;
    size_t framePointer;
    bool keepRunning;
    Value returnValue;
    const Type* returnType;
    std::vector<JumpPoint, GCAllocator<JumpPoint>> jumpPoints;
    Object* exception;
    bool uncaughtException;
    uintptr_t nativeStackBase;
    bool application;
    bool suspended;
    void* machineState;
    const Node* tailCallNode;
    // A process thread's meeting point with the threads that hand it work.
    WorkerHandOff handOff;
    pthread_t systemThread;
    pthread_attr_t threadAttributes;

  private:
    static void* trampoline(void* thread);
    void main();
    void resizeStack(size_t n) { stack.resize(n, Value()); }
    // Room for twice as many jump points, out of the way of the calls that push them.
    void reserveJumpPoints();
    [[noreturn]] static void throwBadJump();
    void cutJumpPoints(size_t n)
    {
        if (n < jumpPoints.size()) jumpPoints.erase(jumpPoints.begin() + std::ptrdiff_t(n), jumpPoints.end());
    }
    void runReturning(const Node* body);
    Value callNative(const Function* function, ValueVector& args, bool copyBack);
};

} // namespace Qz

#endif
