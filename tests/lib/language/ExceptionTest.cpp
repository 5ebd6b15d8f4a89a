// Run-time exceptions: fixed messages, objects and backtraces.
#include "LanguageFixture.h"

#include "exec/GarbageCollector.h"

#include <gtest/gtest.h>

using namespace QzTest;

namespace {

// Two tables pair exceptions with their fixed texts, first those built from a null pointer, then
// those that take a running thread, and a last test follows copies of an exception out of an
// evaluation. There a native function called from the evaluated tree leaves a heap copy in
// s_captured, which the test reads once evaluation has returned. s_context has to be set before
// that evaluation starts, because the native function creates its object from the context's object
// type.
TEST(RuntimeException, FixedMessages)
{
    const struct
    {
        // The member is the base class by value, so each derived exception is cut down to its base
        // part; the message must survive that cut.
        Exception exception;
        const char* message;
    } cases[] = {
        {AmbiguousSymbolNameException(nullptr), "ambiguous symbol name"},
        {ArchiveReadFailureException(nullptr), "archive read failure"},
        {ArchiveUnknownFormatException(nullptr), "archive format unknown"},
        {BadCastException(nullptr), "bad cast"},
        {BadInternalArrayCallException(nullptr), "bad internal array call"},
        {BadInternalListCallException(nullptr), "bad internal list call"},
        {BadJumpException(nullptr), "Thread::jump() unsuccessful"},
        {FileOpenErrorException(nullptr), "unable to open file"},
        {InconsistantSignatureException(nullptr), "inconsistant signature usage"},
        {NilArgumentException(nullptr), "nil argument to function"},
        {NilMethodInvocationException(nullptr), "member function call on nil object"},
        {NilNodeFuncException(nullptr), "bad (0) NodeFunc in Function node"},
        {OutOfRangeException(nullptr), "out of range"},
        {ParseSyntaxException(nullptr), "syntax error"},
        {PatternFailedException(nullptr), "pattern match failed"},
        {ProgramException(nullptr), "program exception"},
        {StreamOpenFailureException(nullptr), "stream open failure"},
        {UnarchivableObjectException(nullptr), "object not archivable"},
        {UnimplementedFeatureException(nullptr), "feature not implemented"},
        {UnresolvableSymbolException(nullptr), "unable to resolve symbol"},
        {UnresolvedFunctionException(nullptr), "attempted call to unresolved function"},
        {UnresolvedReferenceException(nullptr), "attempted to reference unresolved symbol"},
        {UnresolvedSignatureException(nullptr), "unresolved signature"},
    };
    for (const auto& c : cases)
    {
        EXPECT_STREQ(c.exception.what(), c.message);
        // No thread was given, so there are no frames to list and the text is one fixed line,
        // newline included.
        EXPECT_EQ(c.exception.backtraceAsString(), "no backtrace available\n");
    }
    // Built from a Value where the table's entries take a null pointer, yet its text is fixed as
    // well.
    EXPECT_STREQ(QzReturnFromCatchException(Value()).what(), "return from Qz catch block");
}

TEST(RuntimeException, ThreadFormsHaveTheirMessages)
{
    TestContext* context = new TestContext;
    Process* process = new Process(context);
    Thread& thread = *process->newApplicationThread();
    const struct
    {
        Exception exception;
        const char* message;
    } cases[] = {
        {AbstractCallException(thread, nullptr), "illegal call to abstract function"},
        {BadArgumentTypeException(thread, nullptr), "incompatible argument type for function"},
        {BadDynamicCastException(thread, nullptr), "bad dynamic cast"},
        {BadInterfaceInvocationException(thread, nullptr), "bad interface invocation"},
        {MissingMatchException(thread, nullptr), "missing matching pattern for variant"},
        {UnimplementedMethodException(thread, nullptr), "unimplemented method"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(c.exception.what(), c.message);
    // The process was built on the context, so it goes first.
    delete process;
    delete context;
}

// Null until captureException has run; the test owns the copy and deletes it.
ProgramException* s_captured = nullptr;
TestContext* s_context = nullptr;

// Raises nothing: keeps a copy of the exception it would raise.
int captureException(const Node& node, Thread& thread)
{
    // The frame is opened before the exception is built, so that the call of capture itself is in
    // the backtrace.
    NodeFrame frame(node, thread);
    ProgramException raised(thread, s_context->objectType->newObject());
    // The copy goes on the heap because the local exception ends with this call.
    s_captured = new ProgramException(raised);
    return 0;
}

// A copy keeps the object and every frame, and they outlive collections.
TEST(RuntimeException, CopiesKeepObjectAndBacktrace)
{
    s_context = new TestContext;
    TreeBuilder builder(s_context);
    builder.installStandardFunctions();
    Process* process = new Process(s_context);
    Function* capture = builder.native("capture", nodeFunc<int>(captureException), s_context->intType);
    Function* caller = builder.defined("caller", s_context->intType, 0, 0);
    // Nesting the calls gives the backtrace two known frames, capture inside caller.
    caller->setBody(builder.call(capture));
    process->rootNode = builder.call(caller);
    process->evaluate(process->newApplicationThread());
    // From here on the process no longer refers to the tree, so the collections below run without
    // that reference.
    process->rootNode = nullptr;

    ASSERT_NE(s_captured, nullptr);
    // Each round drops 20000 nodes and collects, 60000 in all, so memory wrongly freed is likely
    // to be used again and the loss to show.
    for (int round = 0; round < 3; ++round)
    {
        for (int i = 0; i < 20000; ++i)
            new Node(2, nullptr, nullptr);
        GarbageCollector::collect();
    }
    // A copy of the copy, whose source is deleted before the checks, so it cannot lean on the
    // source's storage.
    ProgramException copy = *s_captured;
    delete s_captured;
    EXPECT_EQ(copy.object()->type, s_context->objectType);
    EXPECT_TRUE(framesInOrder(frameNames(copy.backtrace()), {"capture", "caller"}))
        << ::testing::PrintToString(frameNames(copy.backtrace()));
    // In the text, caller has number 1, being one call out from capture.
    EXPECT_NE(copy.backtraceAsString().find("  1: caller (int;)"), std::string::npos) << copy.backtraceAsString();
    delete process;
    delete s_context;
}

} // namespace
