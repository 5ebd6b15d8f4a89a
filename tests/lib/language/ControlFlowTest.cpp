// Conditionals, loops, break, continue and assert on application and worker
// threads: what runs, how often, and that no loop leaves its point behind.
#include "ThreadRunTest.h"

#include <gtest/gtest.h>

#include <string>

using namespace QzTest;

namespace {

// Both operands are evaluated inside one C++ comparison, which fixes no order between them. The
// trees built here pass a variable read and a constant, so the order cannot change the result.
bool lessInts(const Node& node, Thread& thread)
{
    return node.arg(0)->evalAs<int>(thread) < node.arg(1)->evalAs<int>(thread);
}

bool equalInts(const Node& node, Thread& thread)
{
    return node.arg(0)->evalAs<int>(thread) == node.arg(1)->evalAs<int>(thread);
}

// Written only when caughtMessage() catches something, and kept between runs. A test that reads it
// has to clear it first, or it may see the text of an earlier run.
std::string s_caught;

// 1 when argument 0 raises a run-time error, whose message it keeps.
int caughtMessage(const Node& node, Thread& thread)
{
    // The value of the argument is dropped. Only Exception and types derived from it are turned
    // into a result; any other C++ exception passes through to the caller.
    try
    {
        node.arg(0)->eval(thread);
    }
    catch (const Exception& e)
    {
        // Copied into the string because the exception object, and the text it owns, may be gone
        // once the handler ends.
        s_caught = e.what();
        return 1;
    }
    return 0;
}

// Control flow is built here as ordinary calls whose arguments are unevaluated nodes, so a loop or
// a condition decides itself which of them run and how often. By habit of the tests, slot 0 is the
// loop counter and slot 1 the sum.
class ControlFlowTest : public ThreadRunTest
{
  protected:
    ControlFlowTest()
    {
        // The natives are registered before any test builds a tree, since is() and below() call
        // through the pointers stored here. caught is declared with an int parameter, so a tree
        // handed to it must end in an int value.
        const Type* i = context->intType;
        const Type* b = context->boolType;
        less = builder.native("<", nodeFunc<bool>(lessInts), b, {i, i}, Function::AttrOperator);
        equal = builder.native("==", nodeFunc<bool>(equalInts), b, {i, i}, Function::AttrOperator);
        caught = builder.native("caught", nodeFunc<int>(caughtMessage), i, {i});
    }

    // A call of a function the bool type declares.
    Node* flow(const char* name, std::initializer_list<Node*> args = {})
    {
        // The argument count takes part in the lookup: "__if" with two arguments is the plain
        // form, with three the one that has an else branch.
        Function* f = TreeBuilder::declared(context->boolType, name, int(args.size()));
        EXPECT_NE(f, nullptr) << name;
        return builder.call(f, args);
    }
    Node* boolean(bool value) { return builder.boolean(value); }
    Node* local(int slot) { return builder.local(slot); }
    Node* is(int slot, int value) { return builder.call(equal, {local(slot), builder.constant(value)}); }
    Node* below(int slot, int value) { return builder.call(less, {local(slot), builder.constant(value)}); }
    Node* increment(int slot) { return builder.setLocal(slot, builder.call(builder.add, {local(slot), builder.constant(1)})); }
    // The value may be any int node; passing local(0) makes slot 1 the sum of the counter values
    // the body saw.
    Node* addTo(int slot, Node* value) { return builder.setLocal(slot, builder.call(builder.add, {local(slot), value})); }

    Function* less;
    Function* equal;
    Function* caught;
};

TEST_F(ControlFlowTest, LoopsRunWhatTheyShould)
{
    // One node shared by many trees, and used as both step and body in the first case. There only
    // the separate call in the init position may run, so the count has to be 1.
    Node* counting = builder.call(count);
    // Several loops start with a bare constant instead of setting slot 0, so they rely on locals
    // being 0 at the start. The trailing 1 of inFunction() makes slot 1 the result; without it the
    // result is slot 0.
    const struct
    {
        const char* what;
        Node* tree;
        // Continue at 2 must still run the step: 0 + 1 + 3 + 4 = 8. If it skipped the step, slot 0
        // would stay 2 and the loop would never end. Break at 3 leaves 0 + 1 + 2 = 3.
        int value;
        // Counts show which statements after a jump were reached. In the while case slot 0 goes 1
        // (counted), 2 (continue), 3 (counted), 4 (break), giving value 4 and count 2. In the
        // nested case the inner loop breaks in its first of five runs, but the outer one still
        // goes round three times, giving 3 and 3.
        int counted;
    } cases[] = {
        {"for with a false condition runs init only",
         inFunction({flow("__for", {builder.call(count), boolean(false), counting, counting})}), 0, 1},
        {"for adds 0 to 4",
         inFunction({flow("__for", {builder.setLocal(0, builder.constant(0)), below(0, 5), increment(0),
                                    addTo(1, local(0))})},
                    1),
         10, 0},
        {"for goes on with the step after continue",
         inFunction({flow("__for", {builder.constant(0), below(0, 5), increment(0),
                                    block({flow("__if", {is(0, 2), flow("__continue")}), addTo(1, local(0))})})},
                    1),
         0 + 1 + 3 + 4, 0},
        {"for ends at break",
         inFunction({flow("__for", {builder.constant(0), below(0, 5), increment(0),
                                    block({flow("__if", {is(0, 3), flow("__break")}), addTo(1, local(0))})})},
                    1),
         0 + 1 + 2, 0},
        {"repeat 0 runs nothing", inFunction({flow("__repeat", {builder.constant(0), counting})}), 0, 0},
        {"repeat -3 runs nothing", inFunction({flow("__repeat", {builder.constant(-3), counting})}), 0, 0},
        {"repeat 3 with a continue runs three times",
         inFunction({flow("__repeat", {builder.constant(3), block({builder.call(count), flow("__continue")})})}), 0, 3},
        {"repeat 3 whose last run continues",
         inFunction({flow("__repeat", {builder.constant(3), block({increment(0), flow("__if", {is(0, 3), flow("__continue")}),
                                                                   builder.call(count)})})}),
         3, 2},
        {"repeat ends at break",
         inFunction({flow("__repeat", {builder.constant(5), block({increment(0), flow("__if", {is(0, 2), flow("__break")}),
                                                                   builder.call(count)})})}),
         2, 1},
        {"while goes on after continue and ends at break",
         inFunction({flow("__while", {below(0, 10), block({increment(0), flow("__if", {is(0, 2), flow("__continue")}),
                                                           flow("__if", {is(0, 4), flow("__break")}),
                                                           builder.call(count)})})}),
         4, 2},
        {"while with a false condition runs nothing", inFunction({flow("__while", {boolean(false), counting})}), 0, 0},
        {"do-while goes on after continue and ends at break",
         inFunction({flow("__do_while", {block({increment(0), flow("__if", {is(0, 2), flow("__continue")}),
                                                flow("__if", {is(0, 4), flow("__break")}), builder.call(count)}),
                                         below(0, 10)})}),
         4, 2},
        {"do-while with a false condition runs once", inFunction({flow("__do_while", {counting, boolean(false)})}), 0, 1},
        {"break ends only the innermost loop",
         inFunction({flow("__for", {builder.constant(0), below(0, 3), increment(0),
                                    flow("__repeat", {builder.constant(5), block({builder.call(count), flow("__break")})})})}),
         3, 3},
        {"if runs its body when true", inFunction({flow("__if", {boolean(true), counting})}), 0, 1},
        {"if skips its body when false", inFunction({flow("__if", {boolean(false), counting})}), 0, 0},
        {"if-else runs the else branch when false",
         inFunction({flow("__if", {boolean(false), counting, block({builder.call(count), builder.call(count)})})}), 0, 2},
        {"if-else runs the then branch when true",
         inFunction({flow("__if", {boolean(true), counting, block({builder.call(count), builder.call(count)})})}), 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The same tree runs on both kinds of thread, so nothing a run does may be left in its
        // nodes.
        for (const Outcome& o : onBothThreads(c.tree))
        {
            EXPECT_EQ(o.error, "");
            EXPECT_EQ(o.value, c.value);
            EXPECT_EQ(o.counted, c.counted);
            // Checked apart from the value, because a loop left by break or continue could give
            // the right result and still leave its point on the thread.
            EXPECT_EQ(o.jumpPoints, 0u);
        }
    }
}

TEST_F(ControlFlowTest, BreakAndContinueOutsideALoopHaveNowhereToGo)
{
    for (const char* name : {"__break", "__continue"})
        EXPECT_EQ(error(inFunction({flow(name)})), "Thread::jump() unsuccessful") << name;
}

TEST_F(ControlFlowTest, AFailedAssertionPrintsItsExpression)
{
    // x reads the slot that setLocal(0, ...) writes, so storing 5 makes x < 2 fail and storing 1
    // makes it hold.
    auto* x = new StackVariable(context, "x", context->intType, 0, 0);
    context->globalModule()->addSymbol(x);
    // Built by hand so that the node carries the symbol x, whose name the assertion text shows.
    Node* readX = new Node(0, IntRep::_rep->dereferenceStack, x);
    Node* failing = flow("assert", {builder.call(less, {readX, builder.constant(2)})});
    // The expression is printed in prefix form: the operator first, then its arguments.
    const std::string expected = "Assertion failed: (< x 2)";
    EXPECT_EQ(error(inFunction({builder.setLocal(0, builder.constant(5)), failing})), expected);
    EXPECT_EQ(value(inFunction({builder.setLocal(0, builder.constant(1)), failing})), 1);

    // The error carries the text; the thread's current exception holds it too.
    for (Thread* thread : {process->newApplicationThread(), process->newProcessThread()})
    {
        // Without this the second thread could pass on the text the first one left.
        s_caught.clear();
        // The block ends in a constant only to give caught its int argument. The assertion raises
        // before that constant is reached, and slot 1 receives the 1 from the handler.
        thread->run(inFunction({builder.setLocal(0, builder.constant(5)),
                                builder.setLocal(1, builder.call(caught, {block({failing, builder.constant(0)})}))},
                               1),
                    true);
        EXPECT_EQ(thread->returnValue._int, 1);
        EXPECT_EQ(s_caught, expected);
        // Catching the C++ exception in caughtMessage() does not reset the thread's own exception,
        // so the object can still be read after the run.
        const auto* current = static_cast<const ExceptionObject*>(thread->exception);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(current->type, context->exceptionType);
        EXPECT_EQ(current->message.c_str(), expected);
    }

    // The compiled twin has no expression to print.
    Thread* thread = process->newApplicationThread();
    EXPECT_NO_THROW(__C_assert_void_bool(*thread, true));
    try
    {
        // Called directly from C++, with no tree run around it, so the exception arrives here as a
        // C++ ProgramException. The next line is reached only if nothing was thrown.
        __C_assert_void_bool(*thread, false);
        ADD_FAILURE() << "no error";
    }
    catch (const ProgramException& e)
    {
        EXPECT_STREQ(e.what(), "Assertion failed: ");
        ASSERT_NE(thread->exception, nullptr);
        EXPECT_EQ(static_cast<const ExceptionObject*>(thread->exception)->message.c_str(), std::string("Assertion failed: "));
    }
    process->releaseApplicationThread(thread);
}

} // namespace
