// The exception class on application and worker threads: try, catch by
// class, throw and rethrow, run-time and foreign errors as exception
// objects, returns from catch clauses, break and continue around and inside
// them, and what its functions do with nil.
#include "ThreadRunTest.h"

#include "core/ReferenceType.h"
#include "types/DynamicArray.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

using namespace QzTest;

namespace {

// The node functions below are plain functions without access to the fixture, so they leave what
// they saw in these variables. A later run overwrites an earlier one: after a run on both threads
// they hold what the worker saw.
Object* s_seen = nullptr;
Object* s_trapped = nullptr;
std::vector<std::string> s_trappedFrames;

// Counted; keeps argument 0's object.
int seenObject(const Node& node, Thread& thread)
{
    ++ThreadRunTest::s_counted;
    // Nil is stored as well. A counted call that leaves this null therefore means that there was
    // no current exception.
    s_seen = static_cast<Object*>(node.arg(0)->evalAs<void*>(thread));
    return 1;
}

// Stands for an error from native code that is not derived from the language's Exception, so it
// brings no exception object with it.
int foreignError(const Node&, Thread&) { throw std::runtime_error("not a run-time error of the language"); }

// 1 when argument 0 raises a run-time error, whose object and frames it keeps.
int trap(const Node& node, Thread& thread)
{
    try
    {
        node.arg(0)->eval(thread);
    }
    catch (const Exception& e)
    {
        // The frames are taken from the C++ exception and not from the object. They describe the
        // throw that arrived here, while the object's own backtrace also keeps the frames of
        // earlier throws.
        s_trapped = e.object();
        s_trappedFrames = frameNames(e.backtrace());
        return 1;
    }
    return 0;
}

bool contains(const std::vector<std::string>& names, const char* name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Builds try, catch and throw trees by hand and runs them through ThreadRunTest. Other is a class
// unrelated to exceptions and Oops is derived from the exception class, so together with the
// exception class itself they cover a clause that is unrelated, narrower or an exact match. The
// exception boom is one object shared by both runs of a test, so its backtrace grows from throw to
// throw until a test clears it.
class TryCatchTest : public ThreadRunTest
{
  protected:
    TryCatchTest()
    {
        other = builder.declareClass("Other", nullptr);
        oops = builder.declareClass("Oops", context->exceptionType);
        for (Class* c : {other, oops})
            context->globalModule()->addSymbol(new ReferenceType(context, (c->name().str() + "&").c_str(), c));
        // caught lives in slot 0 and the other two share slot 1, which fits the frame of two slots
        // that inFunction and defined give their functions. Two clauses that both use slot 1 would
        // overwrite each other's variable.
        caughtVariable = variable("caught", context->exceptionType, 0);
        otherVariable = variable("otherCaught", other, 1);
        oopsVariable = variable("oopsCaught", oops, 1);
        const Type* i = context->intType;
        seen = builder.native("seen", nodeFunc<int>(seenObject), i, {context->objectType});
        foreign = builder.native("foreign", nodeFunc<int>(foreignError), i);
        trapped = builder.native("trapped", nodeFunc<int>(trap), i, {i});
        boom = made("boom");
        // These outlive a test, so they are cleared for each new one.
        s_seen = s_trapped = nullptr;
    }

    StackVariable* variable(const char* name, const Type* type, int slot)
    {
        auto* v = new StackVariable(context, name, type, slot, 0);
        context->globalModule()->addSymbol(v);
        return v;
    }
    ExceptionObject* made(const char* message, const Class* c = nullptr)
    {
        return ExceptionType::newException(c ? c : context->exceptionType, message);
    }

    // A call of the first function of that name and count the exception
    // class declares, else of one declared beside it (print, "__try", ...);
    // `anyObject` skips those taking an exception.
    Node* call(const char* name, std::initializer_list<Node*> args = {}, bool anyObject = false)
    {
        const Symbol* scopes[] = {context->exceptionType, context->exceptionType->scope()};
        for (const Symbol* scope : scopes)
            for (Symbol* s = scope->findSymbol(context->internName(name)); s; s = s->nextOverload())
            {
                auto* f = dynamic_cast<Function*>(s);
                // The names are overloaded and may also belong to symbols that are not functions,
                // for which the cast gives null. Just the number of arguments is matched, not
                // their types, so the first fitting overload wins.
                if (!f || f->numArgs() != int(args.size())) continue;
                // Looks at the type of argument 0, so anyObject needs at least one argument.
                if (anyObject && f->argType(0) == context->exceptionType) continue;
                return builder.call(f, args);
            }
        // The test is marked as failed but goes on, and the caller gets a null node.
        ADD_FAILURE() << name;
        return nullptr;
    }
    Node* exceptionNode(Object* o) { return builder.object(context->exceptionType, o); }
    Node* throwing(Object* o) { return call("__throw", {exceptionNode(o)}); }
    Node* current() { return call("__exception"); }
    Node* seenCurrent() { return builder.call(seen, {current()}); }
    // A clause that takes exceptions its variable's class takes, binding the variable.
    Node* catchAs(StackVariable* v, Node* body)
    {
        // This node gives the place of the variable in the frame and not its value, since the
        // binding has to assign to it.
        Node* reference = new Node(0, PointerRep::_rep->referenceStack, v);
        // A variable of the exception class is bound with that class's own assignment. The
        // variables of the other two classes get a plain reference assignment instead.
        Node* binding = v == caughtVariable ? call("=", {reference, current()})
                                            : builder.call(context->assignAsReference(), {reference, current()});
        return call("__catch", {binding, body});
    }
    Node* catchAll(Node* body) { return call("__catch_all", {body}); }
    Node* tryCatch(Node* body, std::initializer_list<Node*> clauses)
    {
        std::vector<Node*> args{body};
        args.insert(args.end(), clauses);
        // The function is found by its declared count of 3 arguments, but the node takes the body
        // plus however many clauses there are: 2 arguments for one clause, 3 for two. This is why
        // the node is put together by hand.
        Function* f = TreeBuilder::declared(context->exceptionType->scope(), "__try", 3);
        Node* node = new Node(int(args.size()), f->func(nullptr), f);
        node->setArgs(args.data(), args.size());
        return node;
    }
    Node* flow(const char* name, std::initializer_list<Node*> args = {})
    {
        return builder.call(TreeBuilder::declared(context->boolType, name, int(args.size())), args);
    }
    Function* defined(const char* name, Node* body)
    {
        // No arguments and a frame of two slots, so the bodies can use the catch variables in
        // slots 0 and 1.
        Function* f = builder.defined(name, context->intType, 0, 2);
        f->setBody(body);
        return f;
    }

    Class* other;
    Class* oops;
    StackVariable* caughtVariable;
    StackVariable* otherVariable;
    StackVariable* oopsVariable;
    Function* seen;
    Function* foreign;
    Function* trapped;
    ExceptionObject* boom;
};

// Without the return, the function would go on to the count node and then give slot 0, which
// starts at 0. The values 7, 8 and 9 and a count of 0 show that neither happened. In the last case
// the return has to leave two clauses, one inside the other.
TEST_F(TryCatchTest, AReturnInACatchClauseReturnsFromTheFunction)
{
    const struct
    {
        const char* what;
        Node* tree;
        int value;
    } cases[] = {
        {"from a catch-all clause", inFunction({tryCatch(builder.call(builder.fail), {catchAll(builder.returnValue(builder.constant(7)))}), builder.call(count)}), 7},
        {"from a clause of its class", inFunction({tryCatch(throwing(boom), {catchAs(caughtVariable, builder.returnValue(builder.constant(8)))}), builder.call(count)}), 8},
        {"from a clause of a try in a clause",
         inFunction({tryCatch(builder.call(builder.fail),
                              {catchAll(tryCatch(throwing(boom), {catchAll(builder.returnValue(builder.constant(9)))}))}),
                     builder.call(count)}),
         9},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        for (const Outcome& o : onBothThreads(c.tree))
        {
            EXPECT_EQ(o.error, "");
            EXPECT_EQ(o.value, c.value);
            EXPECT_EQ(o.counted, 0); // the function does not go on after the try
            EXPECT_EQ(o.jumpPoints, 0u);
        }
    }
}

TEST_F(TryCatchTest, ClausesTakeWhatTheirClassTakes)
{
    ExceptionObject* derived = made("derived", oops);
    // Reads the variable out of its slot, so the first case checks the object that was bound and
    // not just the current exception.
    Node* readCaught = new Node(0, PointerRep::_rep->dereferenceStack, caughtVariable);
    // counted tells how many clause bodies ran, seen which object such a body found, and error
    // what leaves the function when no clause takes the exception. An Oops object is taken by a
    // clause of the exception class, but a plain exception is not taken by a clause for Oops.
    const struct
    {
        const char* what;
        Object* thrown;
        std::vector<Node*> clauses;
        int counted;
        Object* seen;
        const char* error;
    } cases[] = {
        {"its own class, binding the variable", boom, {catchAs(caughtVariable, builder.call(seen, {readCaught}))}, 1, boom, ""},
        {"a derived object by the base class", derived, {catchAs(caughtVariable, seenCurrent())}, 1, derived, ""},
        {"an unrelated class leaves the current exception for the next clause", boom,
         {catchAs(otherVariable, builder.call(count)), catchAll(seenCurrent())}, 1, boom, ""},
        {"a base object not by the derived class", boom, {catchAs(oopsVariable, builder.call(count))}, 0, nullptr, "boom"},
        {"the first clause that takes it", boom, {catchAll(seenCurrent()), catchAll(builder.call(count))}, 1, boom, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Node* body = throwing(c.thrown);
        // The clauses come in a vector here, while tryCatch takes an initializer list, so the same
        // node is built again from the vector.
        std::vector<Node*> args{body};
        args.insert(args.end(), c.clauses.begin(), c.clauses.end());
        Function* f = TreeBuilder::declared(context->exceptionType->scope(), "__try", 3);
        Node* node = new Node(int(args.size()), f->func(nullptr), f);
        node->setArgs(args.data(), args.size());
        // Cleared once for both runs, so a case in which no body looks at the exception leaves it
        // null.
        s_seen = nullptr;
        for (const Outcome& o : onBothThreads(inFunction({node})))
        {
            EXPECT_EQ(o.error, c.error);
            EXPECT_EQ(o.counted, c.counted);
            EXPECT_EQ(o.jumpPoints, 0u);
        }
        EXPECT_EQ(s_seen, c.seen);
    }
    // A clause that completes ends the handling.
    for (const Outcome& o : onBothThreads(inFunction({tryCatch(throwing(boom), {catchAll(builder.constant(0))}), seenCurrent()})))
        EXPECT_EQ(o.counted, 1);
    // The last case above left boom here, so null shows that the node after the try really ran and
    // found no current exception.
    EXPECT_EQ(s_seen, nullptr);
}

TEST_F(TryCatchTest, ThrowingOneObjectTwiceAppendsTwoFrameSets)
{
    Node* once = inFunction({tryCatch(throwing(boom), {catchAll(builder.constant(0))})});
    Node* twice = inFunction({tryCatch(throwing(boom), {catchAll(builder.constant(0))}),
                              tryCatch(throwing(boom), {catchAll(builder.constant(0))})});
    // Each throw appends one set of frames, led by its own "__throw". The
    // sets are counted by that frame: the scan of the native stack may also
    // meet words an earlier call left in a live frame's gaps.
    const auto sets = [&] {
        // The names come from the object's own backtrace, which throws add to. One throw makes the
        // count 1, and two throws make it 2.
        const std::vector<std::string> names = frameNames(boom);
        return std::count(names.begin(), names.end(), "__throw");
    };
    for (Thread* thread : {process->newApplicationThread(), process->newProcessThread()})
    {
        // Both threads throw the same object. Without clearing, the second tree would find the set
        // of the first still there and count 3 instead of 2.
        boom->backtrace.clear();
        thread->run(once, true);
        EXPECT_EQ(sets(), 1);
        EXPECT_TRUE(contains(frameNames(boom), "f"));
        // Starts from nothing again, so that the next count covers just the two throws of the
        // second tree.
        boom->backtrace.clear();
        thread->run(twice, true);
        EXPECT_FALSE(thread->uncaughtException);
        EXPECT_EQ(sets(), 2);
    }
}

TEST_F(TryCatchTest, EqualityComparesMessages)
{
    // A separate object with the same text, so a result of 1 cannot come from comparing pointers.
    ExceptionObject* sameText = made("boom");
    ExceptionObject* otherText = made("bang");
    // Nil equals nil and differs from an object on either side. value also expects an empty error
    // text, so comparing with nil must not raise anything.
    const struct
    {
        Object* first;
        Object* second;
        int value;
    } cases[] = {{boom, sameText, 1}, {boom, boom, 1},       {boom, otherText, 0},
                 {nullptr, nullptr, 1}, {boom, nullptr, 0}, {nullptr, boom, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(value(call("==", {exceptionNode(c.first), exceptionNode(c.second)})), c.value)
            << (c.first ? "object" : "nil") << " == " << (c.second ? "object" : "nil");
}

TEST_F(TryCatchTest, WithNoClauseTakingItTheObjectIsThrownOnFromTheTry)
{
    // The constant after the throw is not reached; it ends the statement list with an int, which
    // is what the function returns.
    Function* h = defined("h", block({throwing(boom), builder.constant(0)}));
    // The try sits inside trapped, and its one clause is for an unrelated class. The exception
    // that trapped catches has therefore been thrown on by the try.
    Function* g = defined("g", builder.call(trapped, {tryCatch(builder.call(h), {catchAs(otherVariable, builder.call(count))})}));
    for (const Outcome& o : onBothThreads(builder.call(g)))
    {
        EXPECT_EQ(o.value, 1);
        EXPECT_EQ(o.counted, 0);
        // The same object is thrown on, not a copy. The frames of this second throw start at the
        // try, where the activation of h has already ended, so they name g and __try but not h.
        // The object's own backtrace still has h from the first throw.
        EXPECT_EQ(s_trapped, boom);
        EXPECT_TRUE(contains(s_trappedFrames, "g"));
        EXPECT_TRUE(contains(s_trappedFrames, "__try"));
        EXPECT_FALSE(contains(s_trappedFrames, "h"));
        EXPECT_TRUE(contains(frameNames(boom), "h"));
    }
}

TEST_F(TryCatchTest, NativeErrorsArriveAsExceptionObjects)
{
    // Wraps the failing native call in a named function, so that there is a frame name to look for
    // in the backtrace.
    Function* failing = defined("failing", builder.call(builder.fail));
    // A run-time error keeps its message and its frames. A foreign exception becomes an object
    // with a fixed message and an empty backtrace, which the null frame stands for.
    const struct
    {
        const char* what;
        Node* body;
        const char* message;
        const char* frame;
    } cases[] = {
        {"a run-time error", builder.call(failing), "out of range", "failing"},
        {"a foreign exception", builder.call(foreign), "unknown exception", nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        s_seen = nullptr;
        for (const Outcome& o : onBothThreads(inFunction({tryCatch(c.body, {catchAll(seenCurrent())})})))
        {
            EXPECT_EQ(o.error, "");
            EXPECT_EQ(o.counted, 1);
        }
        {
            const auto* object = static_cast<const ExceptionObject*>(s_seen);
            // Stops the test here if the clause did not run, since the lines below read through
            // the pointer.
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(object->type, context->exceptionType);
            // One side is made a std::string so that the texts are compared and not the two
            // character pointers.
            EXPECT_EQ(object->message.c_str(), std::string(c.message));
            if (c.frame)
            {
                EXPECT_TRUE(contains(frameNames(object), c.frame));
                EXPECT_TRUE(contains(frameNames(object), "fail"));
            }
            else
                EXPECT_TRUE(object->backtrace.empty());
        }
    }
}

TEST_F(TryCatchTest, Rethrow)
{
    // Outside a clause there is nothing to throw on, so the rethrow is itself a run-time error.
    EXPECT_EQ(error(inFunction({call("__rethrow")})), "Runtime Exception: rethrow with no current exception");
    // Inside the clause the rethrow sends the caught object out of the function, and the error
    // text is that object's message.
    EXPECT_EQ(error(inFunction({tryCatch(throwing(boom), {catchAll(call("__rethrow"))})})), "boom");
    // An object thrown as any object leaves the current exception alone.
    EXPECT_EQ(error(inFunction({tryCatch(call("__throw", {exceptionNode(boom)}, true), {catchAll(seenCurrent())})})), "");
    EXPECT_EQ(s_seen, boom);
}

TEST_F(TryCatchTest, NilAndPrinting)
{
    std::ostringstream out;
    context->setOutput(out);
    // Among the print functions beside the class, the one of exceptions.
    Function* print = TreeBuilder::overload(context->exceptionType->scope(), "print", {context->exceptionType});
    ASSERT_NE(print, nullptr);
    Node* printNil = builder.call(print, {exceptionNode(nullptr)});
    EXPECT_EQ(error(inFunction({printNil, builder.call(print, {exceptionNode(boom)})})), "");
    // Each of the two runs prints nil and then boom, hence the text twice. Printing a nil
    // exception writes nil and raises no error, unlike throwing or copying one.
    EXPECT_EQ(out.str(), "nilboomnilboom");

    EXPECT_EQ(error(inFunction({call("__throw", {exceptionNode(nullptr)})})), "nil argument to function");
    Function* copy = TreeBuilder::declared(context->exceptionType, "copy", 1);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(error(inFunction({builder.call(copy, {exceptionNode(nullptr)})})), "nil argument to function");
    // Gives the original one frame, so that the empty backtrace of the copy below shows that
    // frames are not copied. The message is.
    boom->backtrace.resize(1);
    EXPECT_EQ(error(inFunction({builder.call(seen, {builder.call(copy, {exceptionNode(boom)})})})), "");
    const auto* copied = static_cast<const ExceptionObject*>(s_seen);
    ASSERT_NE(copied, nullptr);
    EXPECT_NE(copied, boom);
    EXPECT_EQ(copied->message, boom->message);
    EXPECT_TRUE(copied->backtrace.empty());

    std::ostringstream values;
    Value v;
    // The default value is nil and prints as the bare word; with an object the class name and the
    // quoted message follow.
    context->exceptionType->outputValue(values, v, false);
    v._Pointer = boom;
    values << " ";
    context->exceptionType->outputValue(values, v, false);
    EXPECT_EQ(values.str(), "nil exception: \"boom\"");
    EXPECT_EQ(context->exceptionType->newObject()->type, context->exceptionType);
    // Made without arguments, an exception has an empty message and not a missing one.
    EXPECT_EQ(error(inFunction({builder.call(seen, {call("exception")})})), "");
    ASSERT_NE(s_seen, nullptr);
    EXPECT_EQ(s_seen->type, context->exceptionType);
    EXPECT_EQ(static_cast<const ExceptionObject*>(s_seen)->message, "");
}

TEST_F(TryCatchTest, MadeFromAStringAndPrintedQuoted)
{
    const StringType* strings = context->stringType;
    Function* fromString = TreeBuilder::overload(context->exceptionType, "exception", {strings});
    ASSERT_NE(fromString, nullptr);
    // The message contains quotes and a line break on purpose. They are stored unchanged in the
    // object, as the check on the message shows, and turn into escapes only when the object is
    // printed further down.
    EXPECT_EQ(error(inFunction({builder.call(seen, {builder.call(fromString, {builder.object(strings, strings->allocate("bad \"x\"\n"))})})})), "");
    const auto* made = static_cast<const ExceptionObject*>(s_seen);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type, context->exceptionType);
    EXPECT_EQ(made->message, "bad \"x\"\n");
    EXPECT_TRUE(made->backtrace.empty());
    // A nil string is refused as an argument and does not become an empty message.
    EXPECT_EQ(error(inFunction({builder.call(fromString, {builder.object(strings, nullptr)})})), "nil argument to function");

    std::ostringstream out;
    Value v;
    // The value's pointer is not const, while the object was looked at through a const pointer.
    v._Pointer = const_cast<ExceptionObject*>(made);
    context->exceptionType->outputValue(out, v, true);
    EXPECT_EQ(out.str(), "exception: \"bad \\\"x\\\"\\n\"");
}

// One string per frame: the call, after its source place when the context
// annotates and the frame knows it.
TEST_F(TryCatchTest, BacktraceMethodListsTheFrames)
{
    Function* backtrace = TreeBuilder::declared(context->exceptionType, "backtrace", 1);
    ASSERT_NE(backtrace, nullptr);
    EXPECT_EQ(backtrace->returnType(), context->arrayType(context->stringType, 1, 0));
    Node* inner = builder.call(foreign);
    Node* outer = builder.call(trapped, {builder.constant(7)});
    boom->backtrace.push_back({inner, foreign, 0, 0, nullptr});
    boom->backtrace.push_back({outer, trapped, 3, 9, "script.qz"});
    // Runs the method on both threads and reads the array that the worker's run left in s_seen.
    // Clearing that first keeps an array from an earlier call from being read again.
    const auto lines = [&] {
        s_seen = nullptr;
        EXPECT_EQ(error(inFunction({builder.call(seen, {builder.call(backtrace, {exceptionNode(boom)})})})), "");
        std::vector<std::string> texts;
        const auto* array = static_cast<const DynamicArray*>(static_cast<Object*>(s_seen));
        // A null array gives no lines, so an empty backtrace passes the test whether the method
        // returns nil or an array without elements.
        for (size_t i = 0; array && i < array->count(); ++i)
        {
            const StringType::String* text;
            // The elements are raw storage holding string pointers, so the pointer is copied out
            // before it is used.
            std::memcpy(&text, array->element(i), sizeof text);
            texts.push_back(text->text);
        }
        return texts;
    };
    // The return type stands before the semicolon and the argument types after it. foreign gives
    // an int and takes nothing, and trapped gives an int and takes one.
    const std::vector<std::string> plain{"foreign (int;)", "trapped (int; int)"};
    EXPECT_EQ(lines(), plain);
    context->setAnnotate(true);
    // With annotation on, the place goes in front of the second line. The first line stays as it
    // was because its frame knows no place.
    const std::vector<std::string> placed{plain[0], "script.qz, line 3, char 9: " + plain[1]};
    EXPECT_EQ(lines(), placed);

    boom->backtrace.clear();
    EXPECT_EQ(lines(), std::vector<std::string>{});
    EXPECT_EQ(error(inFunction({builder.call(backtrace, {exceptionNode(nullptr)})})), "nil argument to function");
}

// A loop inside the try leaves its point when an error passes; the try puts
// the stack back before its clauses, so a break after them ends the loop
// around the try, not a loop long gone.
TEST_F(TryCatchTest, BreakAndContinueAroundAndInsideCatchClauses)
{
    // This loop has no break of its own: it ends when the error passes through it, so its jump
    // point is left by an exception and not by a jump.
    Node* failingLoop = flow("__while", {builder.boolean(true), builder.call(builder.fail)});
    // The outer repeat runs 1000 times in each case, so a jump point or stack slot left behind in
    // one round would pile up over the rounds. In the first case the break comes after the try; in
    // the others the break or continue has to leave a clause that is still being handled.
    const struct
    {
        const char* what;
        Node* tree;
    } cases[] = {
        {"a break after catching what left a loop",
         flow("__repeat", {builder.constant(1000),
                           flow("__while", {builder.boolean(true),
                                            block({tryCatch(failingLoop, {catchAll(builder.constant(0))}),
                                                   builder.call(count), flow("__break")})})})},
        {"a break inside a clause",
         flow("__repeat", {builder.constant(1000),
                           flow("__while", {builder.boolean(true),
                                            tryCatch(builder.call(builder.fail),
                                                     {catchAll(block({builder.call(count), flow("__break")}))})})})},
        {"a continue inside a clause",
         flow("__repeat", {builder.constant(1000),
                           tryCatch(builder.call(builder.fail), {catchAll(block({builder.call(count), flow("__continue")}))})})},
        {"a break inside a clause of a pattern test's error",
         flow("__repeat", {builder.constant(1000),
                           flow("__while", {builder.boolean(true),
                                            tryCatch(builder.call(context->patternTest, {builder.call(builder.fail)}),
                                                     {catchAll(block({builder.call(count), flow("__break")}))})})})},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Leaving a clause ends the handling of its exception: none is current after the loop.
        s_seen = boom;
        for (const Outcome& o : onBothThreads(inFunction({c.tree, seenCurrent()})))
        {
            EXPECT_EQ(o.error, "");
            // Each of the 1000 rounds counts once, and the seen node after the loop adds one more.
            // If a break ended the repeat instead of the inner loop, the count would be 1 + 1 = 2.
            EXPECT_EQ(o.counted, 1001);
            EXPECT_EQ(o.jumpPoints, 0u);
        }
        // It was set to boom before the runs, so null means that the node after the loop overwrote
        // it with nil.
        EXPECT_EQ(s_seen, nullptr);
    }
}

} // namespace
