// Calls on application and worker threads: activations and their frames,
// returns, tail calls, methods by run-time class, interface functions and
// function objects.
#include "ThreadRunTest.h"

#include "core/Class.h"
#include "core/ClassInstance.h"
#include "core/FunctionType.h"
#include "core/Interface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

using namespace QzTest;

namespace {

// Counts in the fixture's static counter, which each Outcome reports as counted.
void mark(const Node&, Thread&) { ++ThreadRunTest::s_counted; }

// Reads the depth at the moment it is evaluated, so calling it inside a function body shows how
// many jump points the calls and loops around it have left standing.
int jumpPointDepth(const Node&, Thread& thread) { return int(thread.jumpPoints.size()); }

// Leaves the activation with the bytes of its data, whatever kind the activation reads.
bool jumpWithBytes(const Node& node, Thread& thread)
{
    // The cast needs a node that carries data, which is why the function is declared with
    // AttrDataNode. The jump leaves through the return path, so control does not come back here.
    thread.jump(Thread::JumpReturn, 0, static_cast<const DataNode&>(node).data);
}

// Evaluates its argument itself, as natives do, so it has no frame of its own and reads no local
// slots.
int twiceOf(const Node& node, Thread& thread) { return 2 * node.arg(0)->evalAs<int>(thread); }

// A native method: 42 for the object it is given, and the symbol it is called as.
int tagOf(const Node& node, Thread& thread) { return node.arg(0)->evalAs<void*>(thread) ? 42 : -1; }
int squareTagOf(const Node& node, Thread& thread) { return node.arg(0)->evalAs<void*>(thread) ? 44 : -1; }

// Holds the symbol of the last node that circleMeasure was called through, so a test can tell the
// interface's function from the class's own.
const Symbol* s_calledAs = nullptr;
int circleMeasure(const Node& node, Thread& thread)
{
    s_calledAs = node.symbol;
    return node.arg(0)->evalAs<void*>(thread) ? 7 : -1;
}

// Collector bytes taken while argument 0 runs a second time: the first run warms up.
int allocatedBy(const Node& node, Thread& thread)
{
    node.arg(0)->eval(thread);
    // This total counts bytes ever allocated and does not drop when memory is collected, so a
    // collection during the second run cannot hide an allocation.
    const size_t before = GC_get_total_bytes();
    node.arg(0)->eval(thread);
    return int(GC_get_total_bytes() - before);
}

// Adds classes, methods and hand-built call nodes to the thread fixture. Square and Circle derive
// from Shape, while Other stands apart, for objects whose class lacks the method being called.
class CallTest : public ThreadRunTest
{
  protected:
    CallTest()
    {
        const Type* i = context->intType;
        depth = builder.native("depth", nodeFunc<int>(jumpPointDepth), i);
        allocated = builder.native("allocated", nodeFunc<int>(allocatedBy), i, {i});
        marker = builder.native("mark", nodeFunc<void>(mark), context->voidType);
        shape = builder.declareClass("Shape", nullptr);
        square = builder.declareClass("Square", shape);
        circle = builder.declareClass("Circle", shape);
        other = builder.declareClass("Other", nullptr);
        // Passes an object through and counts each evaluation, so a test can show that the object
        // expression of a call runs exactly once.
        objectOf = builder.native("objectOf", nodeFunc<void*>(countedObject), shape, {shape});
    }
    // A method defined in the language with the object and `extra` int parameters.
    MemberFunction* method(Type* owner, const char* name, const Type* result, int extra, int slots, Node* body)
    {
        // The object is always the first parameter, so the call's argument 0 lands in slot 0.
        Function::ParameterList params{new ParameterVariable(context, "self", owner, 0)};
        for (int k = 0; k < extra; ++k)
            params.push_back(new ParameterVariable(context, ("k" + std::to_string(k)).c_str(), context->intType, 0));
        // Slots follow parameter order: with extra = 1, self is at 0 and k0 at 1, which is why the
        // bodies below read their int with local(1).
        for (size_t k = 0; k < params.size(); ++k)
            params[k]->setAddress(int32_t(k));
        auto* m = new MemberFunction(context, name, result, int(params.size()), params.data(), body, 0);
        // The frame may be larger than the parameter list. The measure method of Square has one
        // parameter and asks for 3 slots, two of them for locals.
        m->setFrameSize(slots);
        owner->addSymbol(m);
        m->resolve();
        return m;
    }

    MemberFunction* nativeMethod(Type* owner, const char* name, NodeFunc func)
    {
        // The signature is a list of names that must end with DeclEnd. It declares an int result
        // and one argument of the owner's type.
        auto* m = new MemberFunction(context, name, func, 0, Function::DeclReturn, "int", Function::DeclArgs,
                                     owner->name().c_str(), Function::DeclEnd);
        owner->addSymbol(m);
        m->resolve();
        return m;
    }

    Interface* declareInterface(const char* name)
    {
        auto* i = new Interface(context, name);
        context->globalModule()->addSymbol(i);
        return i;
    }

    // A function of the interface taking the object; without a body it has no implementation of its own.
    MemberFunction* declaredIn(Interface* owner, const char* name, const Type* result, Node* body = nullptr)
    {
        // Here self has the interface's type and not a class's. The implementing class is found
        // only from the object at run time.
        ParameterVariable* params[] = {new ParameterVariable(context, "self", owner, 0)};
        auto* f = new MemberFunction(context, name, result, 1, params, body, 0);
        owner->addSymbol(f);
        return f;
    }

    Node* object(const Type* type, Object* o) { return builder.object(type, o); }

    // Builds the node directly, without overload choice. The representation must match the result
    // type, since it supplies the function that makes the call, and m is the method as the base
    // class declares it.
    Node* methodCall(const MachineRep* rep, const Function* m, std::initializer_list<Node*> args)
    {
        Node* node = new Node(int(args.size()), rep->callMethod, m);
        node->setArgs(args.begin(), args.size());
        return node;
    }

    Node* interfaceCall(const MachineRep* rep, const Function* declared, Node* objectNode)
    {
        // Argument 0 is the object whose class decides which implementation runs. The node's
        // symbol remains the interface's function.
        Node* node = new Node(1, rep->invokeInterface, declared);
        node->setArg(objectNode, 0);
        return node;
    }

    Function* depth;
    Function* allocated;
    Function* marker;
    Function* objectOf;
    Class* shape;
    Class* square;
    Class* circle;
    Class* other;
};

TEST_F(CallTest, SlotsBeyondTheArgumentsStartAtZero)
{
    // A call that leaves its cells at 99 when it ends.
    Function* dirty = builder.defined("dirty", context->intType, 0, 5);
    std::vector<Node*> sets;
    for (int slot = 0; slot < 5; ++slot)
        sets.push_back(builder.setLocal(slot, builder.constant(99)));
    // Fills five cells with 99, more than f will need, so stale values lie where its frame can
    // come to rest.
    Node* dirtyBody = builder.call(builder.sequence, {sets[0], sets[1], sets[2], sets[3], sets[4]});
    dirty->setBody(dirtyBody);
    // Frame of 3, called with 2: slot 0 + slot 1 + slot 2.
    Function* f = builder.defined("f", context->intType, 2, 3);
    f->setBody(builder.call(builder.add, {builder.local(2), builder.call(builder.add, {builder.local(0), builder.local(1)})}));
    // The order matters: dirty has to run first. Slots 0 to 2 then hold 1, 2 and 0, giving 3. Had
    // slot 2 kept a 99, the sum would be 102.
    EXPECT_EQ(value(builder.call(builder.sequence, {builder.call(dirty),
                                                    builder.call(f, {builder.constant(1), builder.constant(2)})})),
              3);
}

TEST_F(CallTest, ArgumentsBeyondTheFrameAreNeverEvaluated)
{
    // One parameter and one slot, but the call passes two arguments. The second has no cell to go
    // to, so it is skipped and its count stays 0.
    Function* f = builder.defined("f", context->intType, 1, 1);
    f->setBody(builder.local(0));
    for (const Outcome& o : onBothThreads(builder.call(f, {builder.constant(7), builder.call(count)})))
    {
        EXPECT_EQ(o.value, 7);
        EXPECT_EQ(o.counted, 0);
    }
}

// An argument that calls a function: its frame lies above the cells the outer
// call reserved, which keep the arguments already evaluated.
TEST_F(CallTest, CallsInArgumentsBuildTheirFramesAbove)
{
    // Writes to both of its extra slots, so a frame laid over the outer call's cells would destroy
    // the 5 already stored there.
    Function* g = builder.defined("g", context->intType, 1, 3);
    g->setBody(builder.call(builder.sequence, {builder.setLocal(1, builder.constant(50)),
                                               builder.setLocal(2, builder.constant(60)),
                                               builder.call(builder.add, {builder.local(0), builder.constant(10)})}));
    Function* f = builder.defined("f", context->intType, 2, 2);
    f->setBody(builder.call(builder.add, {builder.local(0), builder.local(1)}));
    // g(3) gives 3 + 10 = 13, and f adds the 5 evaluated before it: 18.
    EXPECT_EQ(value(builder.call(f, {builder.constant(5), builder.call(g, {builder.constant(3)})})), 18);
}

TEST_F(CallTest, AReturnFromALoopKeepsTheCallersFrame)
{
    // f(n): i = 0; loop { i = i + 1; if (i > n) return i; }; -1
    Function* f = builder.defined("f", context->intType, 1, 2);
    // Slot 1 is the counter i and needs no setup, since slots beyond the arguments start at zero.
    // The return leaves from inside the loop, so two levels are unwound at once and the -1 is
    // never reached.
    f->setBody(builder.call(
        builder.sequence,
        {builder.call(builder.loop,
                      {builder.call(builder.sequence,
                                    {builder.setLocal(1, builder.call(builder.add, {builder.local(1), builder.constant(1)})),
                                     builder.call(builder.when, {builder.call(builder.greater, {builder.local(1), builder.local(0)}),
                                                                 builder.returnValue(builder.local(1))})})}),
         builder.constant(-1)}));
    // Called from inside another function's frame.
    Function* outer = builder.defined("outer", context->intType, 0, 2);
    // The 6 sits in this function's own frame and is read as the argument of f, so the frame has
    // to be intact both before and after the call.
    outer->setBody(builder.call(builder.sequence, {builder.setLocal(0, builder.constant(6)),
                                                   builder.call(kept, {builder.call(f, {builder.local(0)})})}));
    // For n = 6 the counter reaches 7, the first value greater than 6, and that 7 is the value
    // carried in the result of kept.
    EXPECT_EQ(value(builder.call(outer)), 7 * 4 + 1);
}

TEST_F(CallTest, AnErrorInTheThirdArgumentKeepsTheCallersFrame)
{
    Function* f = builder.defined("f", context->intType, 3, 4);
    // Would count if it ran. The error comes while the arguments are still being evaluated, so the
    // counter must stay at 0.
    f->setBody(builder.call(count));
    Function* outer = builder.defined("outer", context->intType, 0, 3);
    // Two arguments are already in place when the third one fails. The cells reserved for the
    // unfinished call have to be given up, and the caller must find its own frame again.
    outer->setBody(builder.call(
        builder.sequence,
        {builder.setLocal(0, builder.constant(1)),
         builder.call(kept, {builder.call(f, {builder.local(0), builder.constant(2), builder.call(builder.fail)})})}));
    for (const Outcome& o : onBothThreads(builder.call(outer)))
    {
        EXPECT_EQ(o.value, 2 + 1);
        EXPECT_EQ(o.counted, 0); // the body never ran
    }
}

TEST_F(CallTest, AFunctionWithoutBodyOrWithoutNodeFunction)
{
    // Two ways of having nothing to run: no body at all, and a body whose node has no function.
    // Each raises its own message.
    Function* none = builder.defined("none", context->intType, 1, 1);
    Function* broken = builder.defined("broken", context->intType, 0, 0);
    broken->setBody(new Node(0, nullptr, builder.add));
    Function* outer = builder.defined("outer", context->intType, 0, 2);
    // The first error is caught and its result stored, so the function goes on and meets the
    // second. The value of the whole is that of the last kept.
    outer->setBody(builder.call(builder.sequence, {builder.setLocal(1, builder.call(kept, {builder.call(none, {builder.constant(1)})})),
                                                   builder.call(kept, {builder.call(broken)})}));
    EXPECT_EQ(value(builder.call(outer)), 3);
    EXPECT_EQ(error(builder.call(none, {builder.constant(1)})), "unimplemented method");
    EXPECT_EQ(error(builder.call(broken)), "bad (0) NodeFunc in Function node");
}

TEST_F(CallTest, FunctionsWithoutResult)
{
    // v(x): mark; return; mark
    ParameterVariable* params[] = {new ParameterVariable(context, "x", context->intType, 0)};
    auto* v = new Function(context, "v", context->voidType, 1, params,
                           builder.call(builder.sequence, {builder.call(marker), builder.call(context->returnVoid), builder.call(marker)}), 0);
    context->globalModule()->addSymbol(v);
    // The activation is chosen by the result type, and a void function gets one that delivers no
    // value.
    EXPECT_EQ(v->func(nullptr), VoidRep::_rep->functionActivationFunc);
    // The void call leaves nothing to return, so the sequence ends with 3. Getting that 3 shows
    // that execution goes on behind the call, and the count of 1 shows that the second mark was
    // cut off by the return.
    for (const Outcome& o : onBothThreads(builder.call(builder.sequence, {builder.call(v, {builder.constant(1)}),
                                                                         builder.constant(3)})))
    {
        EXPECT_EQ(o.error, "");
        EXPECT_EQ(o.value, 3);
        EXPECT_EQ(o.counted, 1);
    }
}

TEST_F(CallTest, ABoolReadFromAReturnIsTrueWhenItsFirstByteIsNotZero)
{
    const Type* boolType = context->boolType;
    // The attribute makes the builder produce a node with room for data, which the memcpy below
    // fills.
    Function* jumpWith = builder.native("jumpWith", nodeFunc<bool>(jumpWithBytes), boolType, {}, Function::AttrDataNode);
    // Only the first byte counts: {0, 1} is false although a later byte is set, and so is the
    // nine-byte case, whose 1 lies at index 8.
    const struct
    {
        std::vector<unsigned char> bytes;
        bool expected;
    } cases[] = {{{1}, true}, {{2}, true}, {{0x80}, true}, {{0, 1}, false}, {{0, 0, 0, 0, 0, 0, 0, 0, 1}, false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.bytes));
        auto* leave = static_cast<DataNode*>(builder.call(jumpWith));
        std::memcpy(leave->data._bytes, c.bytes.data(), c.bytes.size());
        auto* b = new Function(context, "b", boolType, 0, nullptr, leave, 0);
        context->globalModule()->addSymbol(b);
        // The threads are run directly because the raw bytes of the result are needed, which an
        // Outcome does not give.
        for (Thread* thread : {process->newApplicationThread(), process->newProcessThread()})
        {
            thread->run(builder.call(b), true);
            EXPECT_FALSE(thread->uncaughtException);
            // The byte must be exactly 1 or 0, so inputs of 2 and 0x80 have to be turned into 1
            // and not merely passed on.
            EXPECT_EQ(thread->returnValue._bytes[0], c.expected ? 1 : 0);
        }
    }
}

TEST_F(CallTest, ATailCallRunsInTheCallersActivation)
{
    // g(x) = x + the number of jump points while its body runs.
    Function* g = builder.defined("g", context->intType, 1, 1);
    // The depth is read inside the body, so the result is the argument plus the number of jump
    // points standing at that moment.
    g->setBody(builder.call(builder.add, {builder.local(0), builder.call(depth)}));
    // f(n): k = 7; loop { tail g(n + k) } -- the argument is read in f's frame,
    // the loop's jump point is gone, and f's own stays: two points in g.
    auto gOfSum = [&] { return builder.call(g, {builder.call(builder.add, {builder.local(0), builder.local(1)})}); };
    Function* fused = builder.defined("fused", context->intType, 1, 2);
    // The sum 10 + 7 is taken from slots 0 and 1 of the calling function. It must be computed
    // before g takes over that activation, or the values would be gone.
    fused->setBody(builder.call(builder.sequence, {builder.setLocal(1, builder.constant(7)),
                                                   builder.call(builder.loop, {builder.tailCall(gOfSum())})}));
    EXPECT_EQ(value(builder.call(fused, {builder.constant(10)})), 17 + 2);
    // The same with a plain call and return: three points (f, the loop, g).
    Function* plain = builder.defined("plain", context->intType, 1, 2);
    plain->setBody(builder.call(builder.sequence, {builder.setLocal(1, builder.constant(7)),
                                                   builder.call(builder.loop, {builder.returnValue(gOfSum())})}));
    // The return has to wait for g to finish, so the loop's jump point is still there: 17 plus
    // three. The difference of one from the tail call is what this test rests on.
    EXPECT_EQ(value(builder.call(plain, {builder.constant(10)})), 17 + 3);

    // countdown(n): if (1 > n) return 0; tail countdown(n - 1)
    Function* countdown = builder.defined("countdown", context->intType, 1, 1);
    // For n = 3 the calls go 3, 2, 1, 0, and at 0 the test 1 > 0 returns 0. Starting from 1000
    // there are 1000 tail calls, one after another.
    countdown->setBody(builder.call(
        builder.sequence,
        {builder.call(builder.when, {builder.call(builder.greater, {builder.constant(1), builder.local(0)}),
                                     builder.returnValue(builder.constant(0))}),
         builder.tailCall(builder.call(countdown, {builder.call(builder.add, {builder.local(0), builder.constant(-1)})}))}));
    // The 0 must come through from the last call as the result of the first.
    EXPECT_EQ(value(builder.call(countdown, {builder.constant(1000)})), 0);
}

TEST_F(CallTest, MethodsDispatchOnTheRunTimeClass)
{
    // scaled(self, k): k in the base class, k + 100 in Square; Circle inherits.
    MemberFunction* scaled = method(shape, "scaled", context->intType, 1, 2, builder.local(1));
    // Overrides the method of the base with the same parameters. Slot 1 is k, so k = 5 gives 105.
    method(square, "scaled", context->intType, 1, 2, builder.call(builder.add, {builder.local(1), builder.constant(100)}));
    // Native methods are dispatched in the same way: 42 comes from the version in Shape and 44
    // from the one in Square.
    MemberFunction* tag = nativeMethod(shape, "tag", nodeFunc<int>(tagOf));
    nativeMethod(square, "tag", nodeFunc<int>(squareTagOf));

    // Circle defines neither method, so its row equals that of Shape.
    const struct
    {
        Class* objectClass;
        int scaled;
        int tag;
    } cases[] = {{shape, 5, 42}, {square, 105, 44}, {circle, 5, 42}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.objectClass->name().str());
        // The object's real class differs from the type of the node that holds it, which is always
        // Shape. Only the object can tell the call which method to run.
        ClassInstance* o = ClassInstance::allocate(c.objectClass);
        // The object expression runs once: the callee reads the object from a node of its own.
        for (const Outcome& outcome : onBothThreads(methodCall(
                 IntRep::_rep, scaled, {builder.call(objectOf, {object(shape, o)}), builder.constant(5)})))
        {
            EXPECT_EQ(outcome.error, "");
            EXPECT_EQ(outcome.value, c.scaled);
            EXPECT_EQ(outcome.counted, 1);
        }
        EXPECT_EQ(value(methodCall(IntRep::_rep, tag, {object(shape, o)})), c.tag);
    }

    // The caller's tree is untouched by the calls.
    Node* call = methodCall(IntRep::_rep, scaled, {object(shape, ClassInstance::allocate(square)), builder.constant(1)});
    // Remembered before the call, to be compared by address afterwards. A call that rewrote its
    // arguments in place would spoil the tree for the next run.
    Node* argument = call->arg(1);
    EXPECT_EQ(value(call), 101);
    EXPECT_EQ(call->arg(1), argument);
    EXPECT_EQ(call->numArgs(), 2u);

    // Nil raises before the other arguments run; a class without the method has none to run.
    for (const Outcome& o : onBothThreads(methodCall(IntRep::_rep, scaled, {object(shape, nullptr), builder.call(count)})))
    {
        // The second argument would count if it were evaluated. With a nil object there is no
        // class to look in, so the error has to come first.
        EXPECT_EQ(o.error, "nil argument to function");
        EXPECT_EQ(o.counted, 0);
    }
    // Other does not derive from Shape and has no such method, although the node claims type
    // Shape. The result is the same error as for a function without a body.
    EXPECT_EQ(error(methodCall(IntRep::_rep, scaled, {object(shape, ClassInstance::allocate(other)), builder.constant(1)})),
              "unimplemented method");
}

TEST_F(CallTest, InterfaceFunctionsRunTheClassesImplementations)
{
    Interface* measurable = declareInterface("Measurable");
    // measure(self) has no body of its own; touch(self) has a default one.
    MemberFunction* measure = declaredIn(measurable, "measure", context->intType);
    // Circle does not define touch, so it depends on this default body. Square brings its own.
    MemberFunction* touch = declaredIn(measurable, "touch", context->voidType, builder.call(marker));

    // Square's measure, defined in the language, needs a frame of 3.
    method(square, "measure", context->intType, 0, 3,
           builder.call(builder.sequence, {builder.setLocal(2, builder.constant(40)),
                                           builder.call(builder.add, {builder.local(2), builder.constant(2)})}));
    // Counts just like the default, so for both objects below the expected count is 1, whichever
    // body runs.
    method(square, "touch", context->voidType, 0, 1, builder.call(marker));
    nativeMethod(circle, "measure", nodeFunc<int>(circleMeasure));

    ClassInstance* squareObject = ClassInstance::allocate(square);
    ClassInstance* circleObject = ClassInstance::allocate(circle);
    ClassInstance* shapeObject = ClassInstance::allocate(shape);
    // The interface declares one parameter, but the implementation writes to slot 2. The frame
    // therefore has to follow the implementation's size: 40 + 2 = 42.
    EXPECT_EQ(value(interfaceCall(IntRep::_rep, measure, object(measurable, squareObject))), 42);
    EXPECT_EQ(value(interfaceCall(IntRep::_rep, measure, object(measurable, circleObject))), 7);
    EXPECT_EQ(s_calledAs, measure); // a native implementation gets the interface's function
    // The square runs its own touch and the circle the default one. Neither delivers a value, so
    // only the error and the count are compared.
    for (ClassInstance* o : {squareObject, circleObject})
        for (const Outcome& outcome : onBothThreads(interfaceCall(VoidRep::_rep, touch, object(measurable, o))))
        {
            EXPECT_EQ(outcome.error, "");
            EXPECT_EQ(outcome.counted, 1);
        }

    // Shape has neither function. The call to measure, which has no default, and the call to
    // touch, which has one, end in different messages.
    EXPECT_EQ(error(interfaceCall(IntRep::_rep, measure, object(measurable, shapeObject))), "bad interface invocation");
    EXPECT_EQ(error(interfaceCall(VoidRep::_rep, touch, object(measurable, shapeObject))),
              "attempted call to unresolved function");
    EXPECT_EQ(error(interfaceCall(IntRep::_rep, measure, object(measurable, nullptr))), "nil argument to function");
}

TEST_F(CallTest, FunctionObjectsCallTheirFunction)
{
    Function* h = builder.defined("h", context->intType, 1, 1);
    h->setBody(builder.call(builder.add, {builder.local(0), builder.constant(1)}));
    Function* twice = builder.native("twice", nodeFunc<int>(twiceOf), context->intType, {context->intType});
    const FunctionType* type = h->type();
    // Functions with equal signatures share one type object, so comparing addresses is enough, and
    // a single call operator serves both h and twice.
    ASSERT_EQ(twice->type(), type);
    // The call operator is an ordinary symbol of the function type, found under the name "()".
    auto* call = dynamic_cast<const Function*>(type->findSymbol(context->internName("()")));
    ASSERT_NE(call, nullptr);
    auto callThrough = [&](Object* functionObject) {
        Node* node = new Node(2, nullptr, call);
        // The function to run is taken from the operator once the node exists, since it is chosen
        // for that node.
        node->func = call->func(node);
        // Argument 0 is the function object and the real argument follows at 1. Going through
        // objectOf counts how often the object expression runs.
        node->setArg(builder.call(objectOf, {object(type, functionObject)}), 0);
        node->setArg(builder.constant(5), 1);
        return node;
    };
    // One function defined in the language and one native, called through the same operator: 5 + 1
    // = 6 and 2 * 5 = 10.
    for (const auto& [function, expected] : {std::pair<Function*, int>{h, 6}, {twice, 10}})
        for (const Outcome& o : onBothThreads(callThrough(FunctionObject::allocate(type, function))))
        {
            EXPECT_EQ(o.error, "");
            EXPECT_EQ(o.value, expected);
            EXPECT_EQ(o.counted, 1);
        }
    EXPECT_EQ(error(callThrough(nullptr)), "nil argument to function");
    // A function object that exists but holds no function raises the same error as a nil one.
    EXPECT_EQ(error(callThrough(type->newObject())), "nil argument to function");
}

// A nil object or function object is found before any other argument runs,
// whatever kind of call hands it on.
TEST_F(CallTest, ANilObjectRaisesBeforeTheOtherArgumentsRun)
{
    Interface* measurable = declareInterface("Measurable");
    ParameterVariable* params[] = {new ParameterVariable(context, "self", measurable, 0),
                                   new ParameterVariable(context, "k", context->intType, 1)};
    // The cast makes the null a missing body node, so the interface gives no default for weigh.
    auto* weigh = new MemberFunction(context, "weigh", context->intType, 2, params, static_cast<Node*>(nullptr), 0);
    measurable->addSymbol(weigh);
    // Returns its k from slot 1, so a call that succeeds hands back the 9 it was given.
    method(square, "weigh", context->intType, 1, 2, builder.local(1));
    Function* h = builder.defined("h", context->intType, 1, 1);
    h->setBody(builder.local(0));
    const FunctionType* type = h->type();
    auto* call = dynamic_cast<const Function*>(type->findSymbol(context->internName("()")));
    ASSERT_NE(call, nullptr);

    // The argument counts when it is evaluated and yields its 9, so one run shows both whether it
    // was reached and what arrived.
    auto interfaceCallOf = [&](Object* o) {
        Node* node = new Node(2, IntRep::_rep->invokeInterface, weigh);
        node->setArg(object(measurable, o), 0);
        node->setArg(builder.call(count, {builder.constant(9)}), 1);
        return node;
    };
    auto objectCallOf = [&](Object* o) {
        Node* node = new Node(2, nullptr, call);
        node->func = call->func(node);
        node->setArg(object(type, o), 0);
        node->setArg(builder.call(count, {builder.constant(9)}), 1);
        return node;
    };
    // The last two rows differ only in the nil side: no function object at all, and one that holds
    // no function.
    const struct
    {
        const char* kind;
        Node* withObject;
        Node* withNil;
    } cases[] = {
        {"interface", interfaceCallOf(ClassInstance::allocate(square)), interfaceCallOf(nullptr)},
        {"function object", objectCallOf(FunctionObject::allocate(type, h)), objectCallOf(nullptr)},
        {"function object without function", objectCallOf(FunctionObject::allocate(type, h)),
         objectCallOf(type->newObject())},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // The good call goes first to show that the argument is counted once when it is reached.
        // Without that, a count of 0 in the nil case would prove little.
        for (const Outcome& o : onBothThreads(c.withObject))
        {
            EXPECT_EQ(o.error, "");
            EXPECT_EQ(o.value, 9);
            EXPECT_EQ(o.counted, 1);
        }
        for (const Outcome& o : onBothThreads(c.withNil))
        {
            EXPECT_EQ(o.error, "nil argument to function");
            EXPECT_EQ(o.counted, 0);
        }
    }
}

TEST_F(CallTest, BacktracesListMethodAndInterfaceCalls)
{
    Interface* measurable = declareInterface("Measurable");
    MemberFunction* measure = declaredIn(measurable, "measure", context->intType);
    MemberFunction* area = method(shape, "area", context->intType, 0, 1, builder.constant(1));
    // Fails in the middle of an addition, so the frame of area is still active when the trace is
    // taken. The base version returns 1 and would leave no error to trace.
    method(square, "area", context->intType, 0, 1, builder.call(builder.add, {builder.call(builder.fail), builder.constant(1)}));
    method(square, "measure", context->intType, 0, 1, builder.call(builder.fail));
    ClassInstance* o = ClassInstance::allocate(square);

    Function* viaMethod = builder.defined("viaMethod", context->intType, 0, 0);
    Node* methodNode = methodCall(IntRep::_rep, area, {object(shape, o)});
    // Kept for the comparison after the runs, because an error leaves the call early and must not
    // leave a changed argument behind.
    Node* methodObject = methodNode->arg(0);
    viaMethod->setBody(methodNode);
    Function* viaInterface = builder.defined("viaInterface", context->intType, 0, 0);
    Node* interfaceNode = interfaceCall(IntRep::_rep, measure, object(measurable, o));
    Node* interfaceObject = interfaceNode->arg(0);
    viaInterface->setBody(interfaceNode);

    const struct
    {
        Function* outer;
        const char* called;
    } cases[] = {{viaMethod, "area"}, {viaInterface, "measure"}};
    for (const auto& c : cases)
        for (Thread* thread : {process->newApplicationThread(), process->newProcessThread()})
        {
            thread->run(builder.call(c.outer), true);
            // Has to stop the test on failure: the result may be read as an exception object only
            // if the run ended with one.
            ASSERT_TRUE(thread->uncaughtException);
            const std::vector<std::string> names = frameNames(static_cast<const ExceptionObject*>(thread->returnValue._Pointer));
            // The order is from the innermost call outwards: fail, then the method or interface
            // function, then the function that called it.
            EXPECT_TRUE(framesInOrder(names, {"fail", c.called, c.outer->name().str()}))
                << ::testing::PrintToString(names);
        }
    // The error left the callers' trees as they were.
    EXPECT_EQ(methodNode->arg(0), methodObject);
    // Each tree has been run on two threads and failed on both, and still has its one argument.
    EXPECT_EQ(methodNode->numArgs(), 1u);
    EXPECT_EQ(interfaceNode->arg(0), interfaceObject);
    EXPECT_EQ(interfaceNode->numArgs(), 1u);
}

// A loop of 100,000 calls of each kind, once to warm up and once measured.
TEST_F(CallTest, CallsAllocateNothingOnceWarm)
{
    Interface* measurable = declareInterface("Measurable");
    MemberFunction* measure = declaredIn(measurable, "measure", context->intType);
    method(square, "measure", context->intType, 0, 1, builder.constant(3));
    MemberFunction* area = method(shape, "area", context->intType, 0, 1, builder.constant(1));
    method(square, "area", context->intType, 0, 1, builder.constant(4));
    ClassInstance* o = ClassInstance::allocate(square);

    Function* h = builder.defined("h", context->intType, 1, 1);
    h->setBody(builder.call(builder.add, {builder.local(0), builder.constant(1)}));
    Function* returning = builder.defined("returning", context->intType, 1, 1);
    // The return comes before the end of the sequence, so each call leaves by the return path and
    // the closing 0 is not reached.
    returning->setBody(builder.call(builder.sequence, {builder.returnValue(builder.local(0)), builder.constant(0)}));
    Function* tail = builder.defined("tail", context->intType, 1, 1);
    // Passes its argument on to h as a tail call, which makes the second function run in the
    // activation of the first.
    tail->setBody(builder.tailCall(builder.call(h, {builder.local(0)})));
    const FunctionType* type = h->type();
    auto* call = dynamic_cast<const Function*>(type->findSymbol(context->internName("()")));
    Node* throughObject = new Node(2, nullptr, call);
    throughObject->func = call->func(throughObject);
    throughObject->setArg(object(type, FunctionObject::allocate(type, h)), 0);
    throughObject->setArg(builder.constant(5), 1);

    // One row for each way of making a call. The nodes are built once and then evaluated over and
    // over, so building them is not part of what is measured.
    const struct
    {
        const char* kind;
        Node* call;
    } cases[] = {
        {"activation", builder.call(h, {builder.constant(5)})},
        {"return", builder.call(returning, {builder.constant(5)})},
        {"tail call", builder.call(tail, {builder.constant(5)})},
        {"method", methodCall(IntRep::_rep, area, {object(shape, o)})},
        {"interface", interfaceCall(IntRep::_rep, measure, object(measurable, o))},
        {"function object", throughObject},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);
        // repeat(): i = 0; loop { i = i + 1; call; break when i > 99999 }; i
        Function* repeat = builder.defined("repeat", context->intType, 0, 1);
        // The counter starts at zero and is raised before the test, so the loop breaks when it
        // reaches 100000, after exactly 100,000 calls. A leak of even one small object per call
        // would be plain in the total.
        repeat->setBody(builder.call(
            builder.sequence,
            {builder.call(builder.loop,
                          {builder.call(builder.sequence,
                                        {builder.setLocal(0, builder.call(builder.add, {builder.local(0), builder.constant(1)})),
                                         c.call,
                                         builder.call(builder.breakWhen, {builder.call(builder.greater, {builder.local(0), builder.constant(99999)})})})}),
             builder.local(0)}));
        // The function allocated evaluates the loop twice and measures only the second run, so
        // memory set up on first use is not counted. The slot for i is zeroed at each call, so
        // both runs are equally long.
        EXPECT_EQ(value(builder.call(allocated, {builder.call(repeat)})), 0);
    }
}

} // namespace
