/*
 * Evaluates node trees either directly on the caller's system thread or on a worker that takes one
 * root node at a time. A run clears the previous outcome, evaluates the tree, and leaves either a
 * value or an exception object in the thread's fields, which the waiting side reads afterwards.
 * Calls from native code build a frame on the value stack and push a return point before
 * evaluating the body, so a language return lands in the frame that made the call. The stack,
 * frame pointer and jump points belong together and must be put back together, which the guard
 * around a call does.
 */
#include "exec/Thread.h"

#include "core/Context.h"
#include "core/Function.h"
#include "core/Type.h"
#include "exec/Exception.h"
#include "exec/GarbageCollector.h"
#include "exec/MachineRep.h"
#include "exec/Object.h"
#include "exec/QzProcess.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <mutex>
#include <new>

namespace Qz {

namespace {

// Jump points held without growing their storage: one per active call, loop
// and block, so as deep a nesting as this runs without allocating.
constexpr size_t reservedJumpPoints = 256;

} // namespace

void* Thread::operator new(size_t bytes)
{
    void* p = GC_MALLOC(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void Thread::operator delete(void* p) { GC_FREE(p); }

Thread::Thread(Process* p, bool isApplication)
    : process(p), rootNode(nullptr), initialStackSize(4096), framePointer(0), keepRunning(true), returnType(nullptr),
      exception(nullptr), uncaughtException(false), nativeStackBase(0), application(isApplication), suspended(false),
      machineState(nullptr), tailCallNode(nullptr), handOff(rootNode, keepRunning), systemThread(pthread_self())
{
    GarbageCollector::init();
    // Reserves the blocks of the initial stack; they are kept when it shrinks.
    resizeStack(initialStackSize);
    resizeStack(0);
    jumpPoints.reserve(reservedJumpPoints);
    // Lies outside the collected heap, so the destructor has to free it.
    machineState = std::calloc(1, threadStateSize());
    if (application) return;

    pthread_attr_init(&threadAttributes);
    size_t stackSize = 0;
    pthread_attr_getstacksize(&threadAttributes, &stackSize);
    pthread_attr_setstacksize(&threadAttributes, 4 * stackSize);
    // The worker may enter main before this constructor returns, so every field it reads must be
    // set by now. Creation through the collector's wrapper makes the worker's native stack known
    // to it.
    if (int error = GC_pthread_create(&systemThread, &threadAttributes, trampoline, this))
    {
        std::fprintf(stderr, "Error: trying to create thread: %s\n", std::strerror(error));
        std::fflush(stderr);
        std::abort();
    }
}

namespace {

std::mutex s_endCallbacksMutex;
std::vector<Thread::EndCallback> s_endCallbacks;

} // namespace

void Thread::addEndCallback(EndCallback callback)
{
    const std::lock_guard<std::mutex> lock(s_endCallbacksMutex);
    // A callback added twice is kept once, so it runs once per ending thread.
    if (std::find(s_endCallbacks.begin(), s_endCallbacks.end(), callback) == s_endCallbacks.end())
        s_endCallbacks.push_back(callback);
}

Thread::~Thread()
{
    {
        const std::lock_guard<std::mutex> lock(s_endCallbacksMutex);
        // Runs with the list locked, so a callback must not call addEndCallback. For a worker
        // ended by terminate, process is already null here.
        for (EndCallback callback : s_endCallbacks) callback(this);
    }
    if (!application) pthread_attr_destroy(&threadAttributes);
    if (process) process->removeThread(this);
    process = nullptr;
    std::free(machineState);
    machineState = nullptr;
}

void* Thread::trampoline(void* thread)
{
    static_cast<Thread*>(thread)->main();
    return nullptr;
}

void Thread::main()
{
    const size_t size = stack.size();
    resizeStack(initialStackSize);
    resizeStack(size);
    // The tree runs with no lock held.
    while (handOff.waitForWork())
    {
        go();
        handOff.finishRun();
    }
    // terminate has taken the thread off its process; the worker owns the object now.
    delete this;
}

void Thread::run(const Node* node, bool wait)
{
    // The fields below are filled between beginHandOver and handOver, so the worker starts go with
    // all of them in place.
    if (!application) handOff.beginHandOver(wait);
    rootNode = node;
    returnType = node->type();
    returnValue = Value();
    exception = nullptr;
    uncaughtException = false;
    if (application)
    {
        // An application thread may be run from another system thread than the one that made it,
        // so each run registers and records the current one.
        GarbageCollector::registerCurrentThread();
        systemThread = pthread_self();
        go();
        rootNode = nullptr;
        return;
    }
    handOff.handOver();
    if (!wait) return;
    handOff.waitForRun();
    resizeStack(0);
}

// Jumps from the evaluated tree cross this frame: it holds nothing with a destructor.
void Thread::go()
{
    const uintptr_t frame = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // The native stack grows downwards, so the highest address is the outermost go. A nested run
    // from call has a lower frame and leaves the value alone, and backtrace scans up to it.
    if (frame > nativeStackBase) nativeStackBase = frame;
    try
    {
        returnValue = rootNode->eval(*this);
        return;
    }
    catch (QzReturnFromCatchException&)
    {
        // Not a failure: runReturning catches this and turns it into a return jump.
        throw;
    }
    catch (Exception& e)
    {
        if (!exception) exception = process->context->exceptionObject(e);
    }
    catch (abi::__forced_unwind&)
    {
        // Thread cancellation unwinds through here and must go on; swallowing it would abort the
        // process.
        throw;
    }
    catch (...)
    {
    }
    // The exception object takes the place of the result. If a foreign native exception left none,
    // value and type are both null and only uncaughtException shows the failure.
    returnValue = Value();
    returnValue._Pointer = exception;
    returnType = exception ? exception->type : nullptr;
    uncaughtException = true;
}

void Thread::waitWhileRunning()
{
    if (!application) handOff.waitWhileBusy();
    if (exception) throw ProgramException(exception);
}

void Thread::terminate(bool)
{
    if (application)
    {
        delete this;
        return;
    }
    // Copied first because the worker deletes this object once stopped, after which no member may
    // be read. A worker ending itself is detached, since it cannot join itself.
    const pthread_t worker = systemThread;
    if (process) process->removeThread(this);
    process = nullptr;
    handOff.stop();
    // The worker leaves after its current run and tears the object down itself.
    if (pthread_equal(worker, pthread_self()))
        pthread_detach(worker);
    else
        pthread_join(worker, nullptr);
}

void Thread::suspend()
{
    if (keepRunning) suspended = true;
}

void Thread::resume()
{
    if (keepRunning) suspended = false;
}

void Thread::newStackFrame(size_t n)
{
    // With 10 values on the stack and n = 3, the frame starts at 10 and slots 0 to 2 are entries
    // 10 to 12. The old frame pointer is lost unless a StackRecord or jump point holds it.
    framePointer = stack.size();
    resizeStack(framePointer + n);
}

// A capacity of 256 grows to 768. Growing moves the points, so a pointer from jumpPoint must not
// be kept across a push.
void Thread::reserveJumpPoints() { jumpPoints.reserve(2 * jumpPoints.capacity() + reservedJumpPoints); }

void Thread::throwBadJump() { throw BadJumpException(nullptr); }

// Runs a body under a return point. A return out of a catch block arrives as
// an exception and leaves its handler before it jumps.
void Thread::runReturning(const Node* body)
{
    jumpPointBegin(JumpReturn);
    if (qzSetJump(jumpPoint()) == 0)
    {
        bool returned = false;
        Value value;
        try
        {
            run(body, true);
        }
        catch (QzReturnFromCatchException& e)
        {
            returned = true;
            value = e.value;
        }
        // Lands at the qzSetJump above in this same frame, so both kinds of return end in the else
        // branch with the value in returnValue.
        if (returned) jump(JumpReturn, 0, value);
    }
    else
        jumpPointRestore();
    jumpPointEnd();
}

// Language functions are called on the system thread that owns this
// application thread: their jumps land in this native frame.
Value Thread::call(const Function* function, ValueVector& args, bool copyBack)
{
    if (!function->body()) return callNative(function, args, copyBack);
    return guard([&] {
        const size_t base = stack.size();
        // A negative frame size counts as zero, and surplus arguments still get slots: frame size
        // 2 with 3 arguments makes 3 slots.
        const size_t slots = std::max(size_t(std::max<int64_t>(function->frameSize(), 0)), args.size());
        resizeStack(base + slots);
        for (size_t i = 0; i < args.size(); ++i)
            stack[base + i] = args[i];
        framePointer = base;
        if (!function->body()->func) throw NilNodeFuncException(nullptr);
        runReturning(function->body());
        // If the body failed, this is the exception object that go stored; the caller tells by
        // uncaughtException.
        const Value result = returnValue;
        // The return point was pushed after the frame was built, so a return restores the stack
        // with these slots intact; guard cuts them only after this copy.
        if (copyBack)
            for (size_t i = 0; i < args.size(); ++i)
                args[i] = stack[base + i];
        return result;
    });
}

Value Thread::callNative(const Function* function, ValueVector& args, bool copyBack)
{
    if (copyBack) throw UnimplementedFeatureException(nullptr);
    const size_t argc = function->numArgs();
    // Wraps the arguments in constant nodes under a temporary call node. Surplus arguments are
    // ignored. Evaluation bypasses go, so a native exception reaches the caller instead of being
    // stored.
    Node* node = new Node(int(argc), function->func(nullptr), function);
    for (size_t i = 0; i < argc; ++i)
    {
        const Type* type = function->argType(i);
        DataNode* argument = new DataNode(0, type->machineRep()->constant, type);
        if (i < args.size()) argument->data = args[i];
        node->setArg(argument, i);
    }
    return node->eval(*this);
}

Value Thread::callMethodByName(const char* name, ValueVector& args, bool copyBack)
{
    Name method = process->context->lookupName(name);
    if (method.isNull()) throw UnresolvedFunctionException(nullptr);
    if (args.empty() || !args[0]._Pointer) throw NilMethodInvocationException(nullptr);
    // The lookup starts from the receiver's runtime type, and the first member function in the
    // overload chain is taken without comparing argument types.
    const Type* type = static_cast<Object*>(args[0]._Pointer)->type;
    for (Symbol* s = type->findSymbol(method); s; s = s->nextOverload())
        if (auto* member = dynamic_cast<MemberFunction*>(s)) return call(member, args, copyBack);
    throw UnresolvedFunctionException(nullptr);
}

} // namespace Qz
