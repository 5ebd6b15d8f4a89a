// Backtraces of the active language functions and the machine state of threads.
#include "LanguageFixture.h"

#include <mach/mach.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace QzTest;

namespace {

// Builds a fresh context, process and call chain for each test. Nothing runs in the constructor: a
// test starts the chain by running a call of outer(), and the error in inner() then leaves all
// three functions active at once.
class BacktraceTest : public ::testing::Test
{
  protected:
    BacktraceTest()
    {
        // The standard functions go in before the bodies below, which are built from sequence, add
        // and fail.
        builder.installStandardFunctions();
        process = new Process(context);
        // outer() calls middle(), which calls inner(), which fails.
        inner = builder.defined("inner", context->intType, 0, 1);
        // Slot 0 of inner's own frame is set first, so the failure happens with a frame in use.
        inner->setBody(builder.call(builder.sequence, {builder.setLocal(0, builder.constant(1)), builder.call(builder.fail)}));
        middle = builder.defined("middle", context->intType, 1, 1);
        // The parameter of middle is its local 0, which outer fills with 2. The call of inner sits
        // inside the addition, so no sum is ever formed.
        middle->setBody(builder.call(builder.add, {builder.call(inner), builder.local(0)}));
        outer = builder.defined("outer", context->intType, 0, 0);
        outer->setBody(builder.call(middle, {builder.constant(2)}));
    }
    ~BacktraceTest() override
    {
        // The process was made on the context, so it goes first.
        delete process;
        delete context;
    }

    TestContext* context = new TestContext;
    // Members are initialised in the order they are declared, so context must stay above builder,
    // which takes it.
    TreeBuilder builder{context};
    Process* process;
    Function* inner;
    Function* middle;
    Function* outer;
};

TEST_F(BacktraceTest, ErrorThreeCallsDeepCarriesAllThreeFrames)
{
    // An application thread runs on the caller's stack and a process thread on a stack of its own,
    // so the frames have to be found on both.
    for (Thread* thread : {process->newApplicationThread(), process->newProcessThread()})
    {
        thread->run(builder.call(outer), true);
        ASSERT_TRUE(thread->uncaughtException);
        // After an uncaught error the return value holds the exception object instead of a result,
        // hence the assertion before it is used.
        auto* exception = static_cast<ExceptionObject*>(thread->returnValue._Pointer);
        EXPECT_STREQ(exception->message.c_str(), "out of range");
        const std::vector<std::string> names = frameNames(exception);
        EXPECT_TRUE(framesInOrder(names, {"inner", "middle", "outer"})) << ::testing::PrintToString(names);
        // The failing native function is inside them all.
        const auto fail = std::find(names.begin(), names.end(), "fail");
        // Frames are listed from the innermost outwards, so a smaller index means a deeper call.
        // If "fail" were missing, its index would be the size of the list and the comparison would
        // fail.
        EXPECT_LT(fail - names.begin(), std::find(names.begin(), names.end(), "inner") - names.begin());
    }
}

TEST_F(BacktraceTest, PrintedBacktrace)
{
    Thread* thread = process->newApplicationThread();
    // The frames here are put together by hand and nothing is run, so the text depends only on the
    // nodes, the symbols and the positions given.
    Function* check = builder.native("check", nullptr, context->intType, {context->intType, context->intType});
    // One argument is a constant and prints with its value. The other is a call, for which only
    // the type is printed, as the value is not known from the node.
    Node* node = builder.call(check, {builder.constant(7), builder.call(builder.add, {builder.constant(1), builder.constant(2)})});
    Node* structural = builder.call(builder.sequence, {builder.constant(1)});
    Thread::Backtrace frames;
    frames.push_back({node, check, 0, 0, nullptr});
    // This frame has a source file, so a position line comes before it; the first has none and
    // gets no such line. The argument of the statement list is not printed.
    frames.push_back({structural, builder.sequence, 3, 9, "script.qz"});
    EXPECT_EQ(Exception::backtraceAsString(frames),
              "  0: check (int; int, int)\n"
              "      0: int => constant 7\n"
              "      1: int \n"
              "script.qz, line 3, char 9:\n"
              "  1: __statement_list (void; ?, ?varargs)\n");
    EXPECT_EQ(Exception::backtraceAsString(Thread::Backtrace()), "no backtrace available\n");
    (void)thread;
}

TEST_F(BacktraceTest, AnnotatedNodesGivePositions)
{
    context->setAnnotate(true);
    Thread* thread = process->newApplicationThread();
    auto* call = new AnnotatedNode(0, outer->func(nullptr), outer, 14, 3, context->internName("main.qz"));
    thread->run(call, true);
    auto* exception = static_cast<ExceptionObject*>(thread->returnValue._Pointer);
    ASSERT_TRUE(thread->uncaughtException);
    bool found = false;
    for (size_t i = 0; i < exception->backtrace.size(); ++i)
    {
        const Thread::BackTraceFrame& frame = exception->backtrace[i];
        // Only the frame of outer belongs to the annotated call; inner, middle and fail are passed
        // over. The flag keeps the test from succeeding when no frame matches.
        if (frame.symbol != outer) continue;
        found = true;
        EXPECT_EQ(frame.linenum, 14);
        EXPECT_EQ(frame.charnum, 3);
        EXPECT_STREQ(frame.sourceFileName, "main.qz");
    }
    EXPECT_TRUE(found);
}

TEST_F(BacktraceTest, ThreadThatNeverRanHasNoFrames)
{
    Thread* thread = process->newApplicationThread();
    Thread::Backtrace frames;
    thread->backtrace(frames);
    EXPECT_TRUE(frames.empty());
    // An exception made for a thread without frames gives the fixed text, not an empty string.
    EXPECT_STREQ(OutOfRangeException(*thread, nullptr).backtraceAsString().c_str(), "no backtrace available\n");
}

TEST_F(BacktraceTest, PlausibilityTests)
{
    Thread* thread = process->newApplicationThread();
    Node* call = builder.call(middle, {builder.constant(2)});
    EXPECT_TRUE(thread->isNode(call, 1));
    EXPECT_TRUE(thread->isSymbol(middle));
    // A null symbol counts as plausible, so code that gets a yes from isSymbol must still expect
    // null.
    EXPECT_TRUE(thread->isSymbol(nullptr));
    EXPECT_TRUE(thread->isSymbol(context->globalModule()));
    // The right context is not enough: this namespace was never added to a scope, and it is
    // refused.
    EXPECT_FALSE(thread->isSymbol(new Namespace(context, "unscoped")));
    TestContext* other = new TestContext;
    EXPECT_FALSE(thread->isSymbol(other->intType)); // another context's symbol
    int local = 0;
    EXPECT_FALSE(thread->isNode(&local, 0));
    // An address inside a real node is not the start of one, so it must be refused as well.
    EXPECT_FALSE(thread->isNode(reinterpret_cast<char*>(call) + 8, 0));
    delete other;
}

// The scan may meet a word that a call of an earlier, deleted context left
// on the stack, while a new context lives where the old one was and new
// symbols where its scopes were. The old call is no frame of the new context.
TEST(BacktraceOfAContextMadeWhereAnotherWas, TakesNoCallOfTheOldOneForItsOwn)
{
    // Makes a function directly in the given scope, which may belong to either context. It joins
    // the scope before it is resolved.
    const auto function = [](TestContext* context, Symbol* scope, const char* name) {
        auto* made = new Function(context, name, context->intType, 0, nullptr, static_cast<Node*>(nullptr), 0);
        scope->addSymbol(made);
        made->resolve();
        return made;
    };
    // The memory is obtained once and used twice through placement new. That guarantees the second
    // context and namespace get the very addresses of the first, which ordinary allocation would
    // leave to chance.
    void* contextMemory = Context::operator new(sizeof(TestContext));
    void* scopeMemory = Symbol::operator new(sizeof(Namespace));
    auto* before = ::new (contextMemory) TestContext;
    auto* gone = ::new (scopeMemory) Namespace(before, "gone");
    before->globalModule()->addSymbol(gone);
    Function* old = function(before, gone, "old");
    Node* oldCall = TreeBuilder(before).call(old);
    // Explicit destructor calls end the objects but keep their memory for the next pair. The
    // namespace goes before the context it was made with.
    gone->~Namespace();
    before->~TestContext();

    auto* context = ::new (contextMemory) TestContext;
    auto* reused = ::new (scopeMemory) Namespace(context, "reused");
    context->globalModule()->addSymbol(reused);
    auto* process = new Process(context);
    Thread* thread = process->newApplicationThread();
    TreeBuilder builder(context);
    Function* current = function(context, reused, "current");
    // This is the premise of the test: the old function's scope pointer now equals the address of
    // a live scope, so comparing scopes alone cannot tell the two functions apart.
    ASSERT_EQ(old->scope(), current->scope());
    EXPECT_TRUE(thread->isSymbol(current));
    EXPECT_TRUE(thread->isNode(builder.call(current), 1));
    EXPECT_FALSE(thread->isSymbol(old));
    EXPECT_FALSE(thread->isNode(oldCall, 1));
    delete process;
    delete context;
}

TEST_F(BacktraceTest, ThreadStateHoldsTheRealRegisters)
{
    Thread* application = process->newApplicationThread();
    auto* state = static_cast<arm_thread_state64_t*>(application->threadState());
    ASSERT_NE(state, nullptr);
    // The 64-bit ARM thread state is 68 words of four bytes, 272 bytes in all.
    EXPECT_EQ(application->threadStateSize(), 68u * 4u);
    const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // The stack grows downwards, so a state taken in a call made from here has a stack pointer
    // below this frame. One mebibyte bounds how far below.
    EXPECT_LT(state->__sp, here);
    EXPECT_GT(state->__sp, here - (1u << 20));
    EXPECT_NE(state->__pc, 0u);

    // A worker idles in its own stack, far from this one.
    Thread* worker = process->newProcessThread();
    state = static_cast<arm_thread_state64_t*>(worker->threadState());
    ASSERT_NE(state, nullptr);
    EXPECT_NE(state->__pc, 0u);
    // The worker's stack may lie on either side of this one. Subtracting the smaller from the
    // larger keeps the unsigned difference from wrapping.
    EXPECT_GT(std::max(state->__sp, here) - std::min(state->__sp, here), uintptr_t(1) << 20);
}

} // namespace
