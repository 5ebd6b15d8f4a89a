// Processes, application and worker threads, frames and jump points.
#include "LanguageFixture.h"

#include "exec/GarbageCollector.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

using namespace QzTest;

namespace {

// Gives each test a context, a builder and a process of its own, plus two small looping functions.
// sumTo leaves its loop by a break and firstAbove by a return, so between them they use both kinds
// of jump out of a loop.
class ThreadTest : public ::testing::Test
{
  protected:
    ThreadTest()
    {
        builder.installStandardFunctions();
        process = new Process(context);
    }
    ~ThreadTest() override
    {
        // The process was made from the context, so it goes first.
        delete process;
        delete context;
    }

    // sumTo(n): i = 0; sum = 0; loop { i = i + 1; sum = sum + i; break when i > n - 1 }; sum
    Function* sumTo()
    {
        // One argument in a frame of three slots: slot 0 is n, slot 1 is i and slot 2 is sum. The
        // break is tested after the addition, as i + 1 > n, so for n = 10 the loop ends once i =
        // 10 has been added, with sum = 55. For n = 0 the body still runs once and gives 1.
        Function* f = builder.defined("sumTo", context->intType, 1, 3);
        Node* body = builder.call(
            builder.sequence,
            {builder.call(builder.loop,
                          {builder.call(builder.sequence,
                                        {builder.setLocal(1, builder.call(builder.add, {builder.local(1), builder.constant(1)})),
                                         builder.setLocal(2, builder.call(builder.add, {builder.local(2), builder.local(1)})),
                                         builder.call(builder.breakWhen,
                                                      {builder.call(builder.greater,
                                                                    {builder.call(builder.add, {builder.local(1), builder.constant(1)}),
                                                                     builder.local(0)})})})}),
             builder.local(2)});
        body->markChangeEnd();
        f->setBody(body);
        return f;
    }

    // firstAbove(n): i = 0; loop { i = i + 1; return i when i > n }; -1
    Function* firstAbove()
    {
        // Slot 0 is n and slot 1 is i, so n = 6 returns 7. The constant -1 after the loop is the
        // result only if the return ends the loop without ending the function.
        Function* f = builder.defined("firstAbove", context->intType, 1, 2);
        f->setBody(builder.call(
            builder.sequence,
            {builder.call(builder.loop,
                          {builder.call(builder.sequence,
                                        {builder.setLocal(1, builder.call(builder.add, {builder.local(1), builder.constant(1)})),
                                         builder.call(builder.returnWhen,
                                                      {builder.call(builder.greater, {builder.local(1), builder.local(0)}),
                                                       builder.local(1)})})}),
             builder.constant(-1)}));
        return f;
    }

    TestContext* context = new TestContext;
    TreeBuilder builder{context};
    Process* process;
};

TEST_F(ThreadTest, LoopRunsAlikeOnApplicationAndReusedWorkerThreads)
{
    Node* root = builder.call(sumTo(), {builder.constant(10)});
    process->rootNode = root;

    Thread* application = process->newApplicationThread();
    EXPECT_EQ(process->evaluate(application)._int, 55);
    EXPECT_EQ(application->stack.size(), 0u);
    EXPECT_TRUE(application->jumpPoints.empty());

    Thread* worker = process->newProcessThread();
    // The worker has not run anything yet, so it is idle and handed out again instead of a second
    // one being made.
    EXPECT_EQ(process->newProcessThread(), worker);
    EXPECT_EQ(process->evaluate(worker)._int, 55);
    EXPECT_EQ(process->newProcessThread(), worker); // idle again: reused
    EXPECT_EQ(process->evaluate(worker)._int, 55);
    EXPECT_FALSE(worker->uncaughtException);
    EXPECT_EQ(worker->returnType, context->intType);
    // One application thread and one worker, although newProcessThread was called three times.
    EXPECT_EQ(process->threads.size(), 2u);
    EXPECT_EQ(process->processThreads.size(), 1u);
}

TEST_F(ThreadTest, ReturnLeavesALoopInsideAFunction)
{
    Thread* thread = process->newApplicationThread();
    Function* f = firstAbove();
    // The call gives 7 and the add 107. A return that also left the surrounding expression would
    // give 7 alone, so this shows that it ends just the activation of firstAbove.
    process->rootNode = builder.call(builder.add, {builder.call(f, {builder.constant(6)}), builder.constant(100)});
    EXPECT_EQ(process->evaluate(thread)._int, 107);
    EXPECT_TRUE(thread->jumpPoints.empty());
    EXPECT_EQ(thread->framePointer, 0u);
}

TEST_F(ThreadTest, WorkerRunsWithoutWaiting)
{
    Thread* worker = process->newProcessThread();
    // With false, run does not wait for the tree to finish, so returnValue may be read only after
    // waitWhileRunning has come back. The sum of 1 to 100 is 5050.
    worker->run(builder.call(sumTo(), {builder.constant(100)}), false);
    worker->waitWhileRunning();
    EXPECT_EQ(worker->returnValue._int, 5050);
}

TEST_F(ThreadTest, EvaluateWithoutRootKeepsTheLastResult)
{
    Thread* thread = process->newApplicationThread();
    // With no root set and nothing evaluated before, the result is a zero value and the thread
    // gets no return type.
    EXPECT_EQ(process->evaluate(thread)._int64, 0);
    EXPECT_EQ(thread->returnType, nullptr);
    process->rootNode = builder.constant(9);
    EXPECT_EQ(process->evaluate(thread)._int, 9);
    process->clearNodes();
    // Changes the thread's own value so that it differs from the process's last result. The next
    // evaluate has no root: it answers 9 from the process and leaves the 3 in the thread
    // untouched.
    thread->returnValue._int = 3;
    EXPECT_EQ(process->evaluate(thread)._int, 9);
    EXPECT_EQ(thread->returnValue._int, 3);
}

// Three points are set, and the jump for a break has to pass over the pattern-fail point and the
// return point to reach the outermost, whose mask includes JumpBreak.
TEST_F(ThreadTest, JumpLandsAtTheFirstPointThatAcceptsTheReason)
{
    Thread* thread = process->newApplicationThread();
    thread->newStackFrame(2);
    volatile int landed = 0;
    thread->jumpPointBegin(Thread::JumpContinue | Thread::JumpBreak);
    // qzSetJump gives 0 when the point is set, which runs the branch that jumps, and a nonzero
    // value when the jump lands here, which runs the else branch.
    if (qzSetJump(thread->jumpPoint()) == 0)
    {
        thread->jumpPointBegin(Thread::JumpReturn | Thread::JumpTailFuse);
        thread->newStackFrame(5);
        thread->jumpPointBegin(Thread::JumpPatternFail);
        Value v;
        v._int = 17;
        thread->jump(Thread::JumpBreak, 0, v);
    }
    else
    {
        landed = 1;
        // Once restored, the thread is as it was when the point was begun: the frame of 5 slots
        // and the two inner points are gone and the frame of 2 slots is left. The landing point
        // itself stays in the list until jumpPointEnd removes it.
        thread->jumpPointRestore();
    }
    EXPECT_EQ(landed, 1);
    ASSERT_EQ(thread->jumpPoints.size(), 1u);
    // The two accepted reasons are bits of one mask, and together they make 3.
    EXPECT_EQ(thread->jumpPoints.back().mask, 3u);
    EXPECT_EQ(thread->stack.size(), 2u);
    EXPECT_EQ(thread->framePointer, 0u);
    EXPECT_EQ(thread->returnValue._int, 17);
    thread->jumpPointEnd();
}

// Native frames between a point and its jump, each with stack of its own.
[[noreturn]] __attribute__((noinline)) void jumpFromBelow(Thread& thread, int frames)
{
    // The volatile array makes each recursion level take at least 256 bytes of native stack, so
    // the jump has real frames to cross.
    volatile char room[256];
    room[0] = char(frames);
    // This call does not return, so the jump below is made by the deepest level alone. There
    // frames is 0 and so is room[0], which makes the value 0 + 100 = 100 at whatever depth.
    if (frames > 0) jumpFromBelow(thread, frames - 1);
    thread.jump(Thread::JumpReturn, 0, Value::holding(int(room[0]) + 100));
}

// The value a jump from `frames` native frames below brings to a point set here.
__attribute__((noinline)) int jumpedValue(Thread& thread, int frames)
{
    volatile int below = frames;
    thread.jumpPointBegin(Thread::JumpReturn);
    // No else is needed: jumpFromBelow does not return, so control gets past this line only when
    // the jump has landed.
    if (qzSetJump(thread.jumpPoint()) == 0) jumpFromBelow(thread, below);
    // The landing point is still in the list here. The thread is restored from it first, and then
    // the point is removed.
    thread.jumpPointRestore();
    thread.jumpPointEnd();
    return thread.returnValue._int;
}

// The frame a jump lands in goes on as before it: the values it keeps, its
// stack for further calls, and exceptions thrown through it afterwards.
TEST_F(ThreadTest, AJumpLeavesTheLandingFrameWhole)
{
    Thread* thread = process->newApplicationThread();
    for (int round = 0; round < 1000; ++round)
    {
        const int kept = round * 3;
        // The depth goes through 0 to 19 native frames, over and over, and the value brought back
        // is 100 for each of them.
        ASSERT_EQ(jumpedValue(*thread, round % 20), 100);
        ASSERT_EQ(kept, round * 3);
        try
        {
            throw std::runtime_error("after the jump");
        }
        catch (const std::runtime_error& e)
        {
            ASSERT_STREQ(e.what(), "after the jump");
        }
    }
    EXPECT_TRUE(thread->jumpPoints.empty());
}

TEST_F(ThreadTest, JumpWithoutAcceptingPointThrows)
{
    Thread* thread = process->newApplicationThread();
    try
    {
        // There is no point at all here, so the jump throws to its native caller instead of
        // landing.
        thread->jump(Thread::JumpBreak, 0, Value());
        FAIL();
    }
    catch (const BadJumpException& e)
    {
        EXPECT_STREQ(e.what(), "Thread::jump() unsuccessful");
    }
    thread->jumpPointBegin(Thread::JumpReturn);
    // The one point takes returns and not continues, so the jump is refused as well, and the point
    // is still in the list afterwards.
    EXPECT_THROW(thread->jump(Thread::JumpContinue, 0, Value()), BadJumpException);
    EXPECT_EQ(thread->jumpPoints.size(), 1u);
}

// A break in a function body outside any loop finds only the activation and
// the call from native code.
TEST_F(ThreadTest, BreakOutsideALoopIsAnError)
{
    Thread* thread = process->newApplicationThread();
    Function* f = builder.defined("breaks", context->intType, 0, 0);
    f->setBody(builder.call(builder.breakWhen, {builder.constant(1)}));
    Function* outer = builder.defined("outer", context->intType, 0, 0);
    // Calling the function through a second one puts two activations between the break and the
    // native caller, and neither accepts a break.
    outer->setBody(builder.call(f));
    Thread::ValueVector args;
    // The failed jump does not come out of call as a C++ exception. It sets uncaughtException, and
    // the returned value holds the exception object, which is why the flag is checked before the
    // pointer is used.
    Value result = thread->call(outer, args, false);
    ASSERT_TRUE(thread->uncaughtException);
    auto* exception = static_cast<ExceptionObject*>(result._Pointer);
    EXPECT_EQ(exception->type, context->exceptionType);
    EXPECT_STREQ(exception->message.c_str(), "Thread::jump() unsuccessful");
    EXPECT_EQ(thread->returnType, context->exceptionType);
    EXPECT_TRUE(thread->jumpPoints.empty());
    EXPECT_EQ(thread->stack.size(), 0u);
}

TEST_F(ThreadTest, CallPlacesArgumentsAtTheStackTopAndCopiesBack)
{
    Thread* thread = process->newApplicationThread();
    thread->newStackFrame(3);
    thread->stackSlot(0)._int = 11;
    Function* bump = builder.bump();
    Thread::ValueVector args(2);
    args[0]._int = 1;
    args[1]._int = 2;
    // With true, the final values of the parameters are copied back into args: 1 and 2 become 3
    // and 40, and the call gives 43. The caller's frame of three slots lies below the arguments,
    // so its size and the 11 in slot 0 stay as they were.
    EXPECT_EQ(thread->call(bump, args, true)._int, 43);
    EXPECT_EQ(args[0]._int, 3);
    EXPECT_EQ(args[1]._int, 40);
    EXPECT_EQ(thread->stack.size(), 3u);
    EXPECT_EQ(thread->stackSlot(0)._int, 11);

    Thread::ValueVector one(1);
    one[0]._int = 3;
    // The same thread can call again with its own frame still in place; the first number above 3
    // is 4.
    EXPECT_EQ(thread->call(firstAbove(), one, false)._int, 4);
}

TEST_F(ThreadTest, CallOfNativeFunctions)
{
    Thread* thread = process->newApplicationThread();
    Thread::ValueVector args(2);
    args[0]._int = 20;
    args[1]._int = 22;
    EXPECT_EQ(thread->call(builder.add, args, false)._int, 42);
    // A native function can be called with plain values, but asking for its arguments to be copied
    // back is refused with an exception.
    EXPECT_THROW(thread->call(builder.add, args, true), UnimplementedFeatureException);
    EXPECT_EQ(process->call(thread, builder.add, args, false)._int, 42);
    EXPECT_EQ(process->callEnv()->call(builder.add, args)._int, 42);
    // The call environment is made once and then returned again on later requests.
    EXPECT_EQ(process->callEnv(), process->callEnv());
    EXPECT_EQ(process->callEnv()->context(), context);
    EXPECT_EQ(process->applicationThreads.size(), 1u); // the borrowed thread is gone
}

TEST_F(ThreadTest, BodyWithoutNodeFunctionIsRejected)
{
    Thread* thread = process->newApplicationThread();
    Function* f = builder.defined("broken", context->intType, 0, 0);
    // A node built with a null node function cannot be evaluated. The call reports this by
    // throwing to its native caller, not through uncaughtException, and leaves the stack empty.
    f->setBody(new Node(0, nullptr, builder.add));
    Thread::ValueVector args;
    try
    {
        thread->call(f, args, false);
        FAIL();
    }
    catch (const NilNodeFuncException& e)
    {
        EXPECT_STREQ(e.what(), "bad (0) NodeFunc in Function node");
    }
    EXPECT_EQ(thread->stack.size(), 0u);
}

TEST_F(ThreadTest, CallMethodByName)
{
    Thread* thread = process->newApplicationThread();
    auto* klass = new ObjectType(context, "Counter");
    context->globalModule()->addSymbol(klass);
    auto* plain = new Function(context, "next");
    ParameterVariable* self = new ParameterVariable(context, "self", klass, 0);
    auto* method = new MemberFunction(context, "next", context->intType, 1, &self, builder.constant(5), 0);
    // Both functions are named next. The lookup has to pass over the plain one and take the
    // member, whose body gives 5. The null ends the argument list.
    klass->addSymbols(plain, method, nullptr);

    Thread::ValueVector args(1);
    // args[0] is still nil here, yet the error is about the name, so an unknown name is reported
    // before the missing object.
    EXPECT_THROW(thread->callMethodByName("neverInterned", args, false), UnresolvedFunctionException);
    try
    {
        thread->callMethodByName("next", args, false);
        FAIL();
    }
    catch (const NilMethodInvocationException& e)
    {
        EXPECT_STREQ(e.what(), "member function call on nil object");
    }
    args[0]._Pointer = klass->newObject();
    EXPECT_EQ(thread->callMethodByName("next", args, false)._int, 5);
    // This name exists, but it names the class and not a method, so it is unresolved too.
    EXPECT_THROW(thread->callMethodByName("Counter", args, false), UnresolvedFunctionException);
}

TEST_F(ThreadTest, ProcessKeepsItsThreadLists)
{
    Thread* a = process->newApplicationThread();
    Thread* w = process->newProcessThread();
    Thread* b = process->newApplicationThread();
    // The process lists its threads of both kinds in the order they were made; applicationThreads
    // leaves the worker out.
    EXPECT_EQ(process->threads, (Process::ThreadList{a, w, b}));
    EXPECT_EQ(process->applicationThreads, (Process::ThreadList{a, b}));
    process->releaseApplicationThread(a);
    // Releasing a null thread is accepted and changes nothing.
    process->releaseApplicationThread(nullptr);
    EXPECT_EQ(process->threads, (Process::ThreadList{w, b}));
    // Ending the worker takes it out of both lists that held it, so w must not be used from here
    // on.
    w->terminate();
    EXPECT_EQ(process->threads, (Process::ThreadList{b}));
    EXPECT_TRUE(process->processThreads.empty());
    process->suspendAll();
    EXPECT_FALSE(b->suspended); // the caller's own thread
    EXPECT_EQ(std::count(Process::_processes.begin(), Process::_processes.end(), process), 1);
}

TEST_F(ThreadTest, CopiedProcessSharesRootAndGlobals)
{
    process->globals.resize(2);
    process->globals[1]._int = 8;
    process->rootNode = builder.constant(1);
    // The copy takes over the root pointer and the values of the globals but starts without
    // threads. Deleting it removes it from the list of processes.
    Process* copy = new Process(*process);
    EXPECT_EQ(copy->rootNode, process->rootNode);
    EXPECT_EQ(copy->globals[1]._int, 8);
    EXPECT_TRUE(copy->threads.empty());
    delete copy;
    EXPECT_EQ(std::count(Process::_processes.begin(), Process::_processes.end(), copy), 0);
}

TEST_F(ThreadTest, WaitAfterAnExceptionThrowsProgramException)
{
    Thread* worker = process->newProcessThread();
    // run comes back normally although the tree failed; the worker keeps the exception object. It
    // is waitWhileRunning that turns it into a C++ exception carrying the same object.
    worker->run(builder.call(builder.fail), true);
    EXPECT_TRUE(worker->uncaughtException);
    Object* exception = worker->exception;
    ASSERT_NE(exception, nullptr);
    try
    {
        worker->waitWhileRunning();
        FAIL();
    }
    catch (const ProgramException& e)
    {
        EXPECT_STREQ(e.what(), "program exception");
        EXPECT_EQ(e.object(), exception);
    }
}

TEST_F(ThreadTest, StackRecordRestoresWhenAnExceptionPasses)
{
    Thread* thread = process->newApplicationThread();
    thread->newStackFrame(1);
    // guard lets the exception through but first puts the thread back: the 10 slots and the jump
    // point added inside are dropped, and the single slot from before remains.
    EXPECT_THROW(thread->guard([&]() -> int {
        thread->newStackFrame(10);
        thread->jumpPointBegin(Thread::JumpBreak);
        throw OutOfRangeException(nullptr);
    }),
                 OutOfRangeException);
    EXPECT_EQ(thread->stack.size(), 1u);
    EXPECT_EQ(thread->framePointer, 0u);
    EXPECT_TRUE(thread->jumpPoints.empty());
}

TEST_F(ThreadTest, NewThreadsReserveTheirInitialStack)
{
    Thread* thread = process->newApplicationThread();
    EXPECT_EQ(thread->stack.size(), 0u);
    EXPECT_GE(thread->stack.capacity(), 4096u);
    // The address is taken while the stack is still empty and compared again after an activation
    // of 100000 slots, so pointers to slots stay valid while the stack grows.
    Value* slot = &thread->stack[0];
    thread->beginActivation(100000);
    EXPECT_EQ(&thread->stack[0], slot); // the stack never moves
    EXPECT_EQ(thread->framePointer, 0u);
}

int returnFromCatch(const Node& node, Thread& thread)
{
    Value value;
    value._int = node.arg(0)->evalAs<int>(thread);
    // Acts as a return statement inside a catch clause: the evaluated argument travels in the
    // exception as the value to return.
    throw QzReturnFromCatchException(value);
}

int throwForeign(const Node&, Thread&) { throw std::runtime_error("not a runtime error of the language"); }

// A return out of a catch block arrives as an exception and ends the call with its value.
TEST_F(ThreadTest, ReturnFromCatchEndsACall)
{
    Thread* thread = process->newApplicationThread();
    Function* returning = builder.native("returning", nodeFunc<int>(returnFromCatch), context->intType,
                                         {context->intType});
    Function* f = builder.defined("f", context->intType, 0, 0);
    // The add is abandoned when its first operand throws, so the call gives 31 and not 32, and
    // this does not count as an uncaught exception.
    f->setBody(builder.call(builder.add, {builder.call(returning, {builder.constant(31)}), builder.constant(1)}));
    Thread::ValueVector args;
    EXPECT_EQ(thread->call(f, args, false)._int, 31);
    EXPECT_FALSE(thread->uncaughtException);
    EXPECT_TRUE(thread->jumpPoints.empty());

    // Outside a call it reaches the caller of run.
    EXPECT_THROW(thread->run(builder.call(returning, {builder.constant(2)}), true), QzReturnFromCatchException);
}

TEST_F(ThreadTest, ForeignExceptionsEndTheRunWithoutObject)
{
    Thread* thread = process->newApplicationThread();
    Function* foreign = builder.native("foreign", nodeFunc<int>(throwForeign), context->intType);
    // The C++ exception does not leave run. It sets uncaughtException, but since it is no error of
    // the language there is no object to hand over, and both value and type are null.
    thread->run(builder.call(foreign), true);
    EXPECT_TRUE(thread->uncaughtException);
    EXPECT_EQ(thread->returnValue._Pointer, nullptr);
    EXPECT_EQ(thread->returnType, nullptr);
}

// System threads the collector has not met register on first use and leave it when they end.
TEST_F(ThreadTest, ApplicationThreadsOnFreshSystemThreads)
{
    Function* f = sumTo();
    std::vector<int> results(3);
    std::vector<std::thread> threads;
    // The three threads share the function and the process, but each makes its own application
    // thread and writes its own element of results. With n = 10, 20 and 30 the sums are 55, 210
    // and 465.
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&, i] {
            Thread* thread = process->newApplicationThread();
            Node* root = builder.call(f, {builder.constant(10 * (i + 1))});
            // Collects before this thread has run its tree, while the other two may be anywhere in
            // their own work.
            GarbageCollector::collect();
            thread->run(root, true);
            results[size_t(i)] = thread->returnValue._int;
            process->releaseApplicationThread(thread);
        });
    // The lambdas refer to locals of this test, so the threads have to be joined before results is
    // read and before the test ends.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(results, (std::vector<int>{55, 210, 465}));
    GarbageCollector::collect();
}

} // namespace
