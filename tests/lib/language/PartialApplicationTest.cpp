// Partial application: wrapping a function with some arguments fixed, from
// native code and through "__curry", "__partial_eval" and "__partial_apply"
// on application and worker threads, captured values kept, and the failures
// reported as program exceptions naming the function.
#include "ThreadRunTest.h"

#include "compiler/NodeAssembler.h"
#include "compiler/PartialApplicator.h"
#include "core/ClassInstance.h"
#include "core/FunctionType.h"
#include "core/ReferenceType.h"

#include <gtest/gtest.h>

#include <functional>

using namespace QzTest;

namespace {

// Functions are built here as trees, without parsing any text. withBody() makes the function to be
// wrapped, functionValue() turns it into a value, partial() builds the node that fixes some of its
// arguments, and callMade() runs that node on both threads and calls each function that comes out.
// Most numbers are chosen so that the right combination gives 42.
class PartialApplicationTest : public ThreadRunTest
{
  protected:
    PartialApplicationTest()
    {
        // add(int; int a, int b) { a + b }, as the compiler leaves it.
        add = withBody("add", {param("a", 0), param("b", 1)}, 0x80, [&](NodeAssembler& assembler, Function* f) {
            return sum(assembler, f->parameter(0), f->parameter(1));
        });
    }

    // The slot is the parameter's place in the stack frame, so the parameters of one function need
    // different slots, counted from 0.
    ParameterVariable* param(const char* name, int slot)
    {
        auto* parameter = new ParameterVariable(context, name, context->intType, 3);
        parameter->setAddress(slot);
        return parameter;
    }
    Node* sum(NodeAssembler& assembler, const Variable* left, const Variable* right)
    {
        NodeList operands = assembler.newNodeList(assembler.dereferenceLValue(assembler.referenceVariable(left)));
        // The returned list is not needed: the node joins the same list storage in the assembler,
        // so `operands`, which starts at the left node, now takes in both.
        assembler.newNodeList(assembler.dereferenceLValue(assembler.referenceVariable(right)));
        Node* call = assembler.callBestFunction("+", operands);
        // Released after the call is built, because callBestFunction() still reads the operands
        // from it.
        assembler.removeNodeList(operands);
        return call;
    }
    // An int function of the parameters, added to the global module, whose
    // body `make` builds once the function exists.
    Function* withBody(const char* name, Function::ParameterList parameters, unsigned attributes,
                       const std::function<Node*(NodeAssembler&, Function*)>& make)
    {
        // Starts without a body, since the body refers to the function's own parameters and can be
        // built only once these exist.
        auto* function = new Function(context, name, context->intType, int(parameters.size()), parameters.data(),
                                      static_cast<Node*>(nullptr), attributes);
        context->globalModule()->addSymbol(function);
        // Comes after the function has its place in the global module and before `make` reads its
        // parameters.
        function->resolve();
        NodeAssembler assembler(context, process, nullptr);
        function->setBody(make(assembler, function));
        return function;
    }
    Node* functionValue(const Function* function)
    {
        return builder.object(function->type(), FunctionObject::allocate(function->type(), function));
    }
    // A call of noOp in an argument position marks that position as open: {open(), 1} leaves the
    // first parameter free and fixes the second to 1.
    Node* open() { return builder.call(context->noOp); }
    // A partial application node of one of the three functions.
    Node* partial(const Function* how, const char* resultType, Node* function, std::initializer_list<Node*> values,
                  bool dispatch = false)
    {
        // The first argument carries the wanted result type in its own type, so its object pointer
        // can be null. The function comes next, then the values, one for each parameter.
        std::vector<Node*> args{builder.object(context->functionType(resultType), nullptr), function};
        // The dispatch flag belongs to the curry function alone. Passed to the other two it would
        // be taken for the first value and shift the rest by one.
        if (how == context->curryFunction) args.push_back(builder.boolean(dispatch));
        args.insert(args.end(), values);
        Node* node = new Node(int(args.size()), how->func(nullptr), how);
        node->setArgs(args.data(), args.size());
        return node;
    }
    // The function of the object each thread made, called with the int arguments.
    std::vector<int> callMade(Node* maker, std::initializer_list<int> arguments)
    {
        std::vector<int> results;
        // The maker runs once on each kind of thread, so a full result has two entries, which is
        // why the tests await {42, 42}.
        for (const Outcome& made : onBothThreads(maker))
        {
            EXPECT_EQ(made.error, "");
            const auto* object = static_cast<const FunctionObject*>(made.whole._Pointer);
            // Returning the short list makes the caller's comparison fail, where going on would
            // follow a null pointer.
            if (!object || !object->function) return results;
            std::vector<Node*> args;
            for (int a : arguments)
                args.push_back(builder.constant(a));
            // The call node is put together by hand because the function is known only after the
            // maker has run.
            Node* call = new Node(int(args.size()), object->function->func(nullptr), object->function);
            call->setArgs(args.data(), args.size());
            results.push_back(value(call));
        }
        return results;
    }

    Function* add;
};

TEST_F(PartialApplicationTest, FixedArgumentsBecomeConstants)
{
    struct Case
    {
        // True at a position means that the value there is fixed; where it is false the value is
        // ignored and the parameter stays open.
        std::vector<bool> bound;
        const char* openName;
        int openValue;
    };
    // First b is fixed to 1 and a is passed as 41, then a is fixed to 41 and b is passed as 1.
    // Both give 42, and the name of the remaining parameter tells which one was left open.
    for (const Case& c : {Case{{false, true}, "a", 41}, Case{{true, false}, "b", 1}})
    {
        PartialApplicator::ValueVector values{Value::holding(41), Value::holding(1)};
        // The applicator is a temporary and is gone after this line, so the function it made has
        // to live on without it.
        const Function* applied = PartialApplicator(add, process, nullptr, values, c.bound, false).function();
        ASSERT_TRUE(applied);
        // rfind() from position 0 returns 0 exactly when the name starts with the prefix; whatever
        // follows it is left open.
        EXPECT_EQ(applied->name().str().rfind("__lambda", 0), 0u);
        EXPECT_TRUE(applied->isLambda());
        ASSERT_EQ(applied->numArgs(), 1);
        EXPECT_EQ(applied->parameter(0)->name().str(), c.openName);
        // The wrapper's body is a call of add itself, not a copy of add's body.
        EXPECT_EQ(applied->body()->symbol, add);
        EXPECT_EQ(value(builder.call(applied, {builder.constant(c.openValue)})), 42);
    }
}

TEST_F(PartialApplicationTest, NativeFunctionGetsNumberedParameters)
{
    const Function* plus = TreeBuilder::overload(context->globalModule(), "+", {context->intType, context->intType});
    // The empty Value fills the open position, as there must be a value for each parameter even
    // where none is fixed.
    PartialApplicator::ValueVector values{Value(), Value::holding(1)};
    const Function* applied = PartialApplicator(plus, process, nullptr, values, {false, true}, false).function();
    ASSERT_EQ(applied->numArgs(), 1);
    // The native "+" has no parameter names to take over, so the open parameter gets a numbered
    // one.
    EXPECT_EQ(applied->parameter(0)->name().str(), "p0");
    EXPECT_EQ(value(builder.call(applied, {builder.constant(41)})), 42);
}

TEST_F(PartialApplicationTest, MethodCallDispatchesOnTheReceiver)
{
    Class* shape = builder.declareClass("Shape", nullptr);
    Class* square = builder.declareClass("Square", shape);
    context->globalModule()->addSymbol(new ReferenceType(context, "Shape&", shape));
    auto method = [&](Class* owner, int answer) {
        ParameterVariable* self[] = {new ParameterVariable(context, "this", owner, 3)};
        auto* m = new MemberFunction(context, "corners", context->intType, 1, self, builder.constant(answer), 0x80);
        owner->addSymbol(m);
        return m;
    };
    MemberFunction* base = method(shape, 0);
    // The result is not kept: this method must be found through the receiver's class and not
    // through a pointer handed to the applicator.
    method(square, 4);
    PartialApplicator::ValueVector values(1);
    // The last argument asks for dispatch. The wrapper is made from Shape's method, yet has to
    // look up the method anew for each receiver.
    const Function* applied = PartialApplicator(base, process, nullptr, values, {false}, true).function();
    ASSERT_EQ(applied->numArgs(), 1);
    EXPECT_EQ(applied->argType(0), shape);
    // Both receivers are passed with the static type Shape, so the difference between 4 and 0 can
    // come from the class of the object alone.
    EXPECT_EQ(value(builder.call(applied, {builder.object(shape, ClassInstance::allocate(square))})), 4);
    EXPECT_EQ(value(builder.call(applied, {builder.object(shape, ClassInstance::allocate(shape))})), 0);
}

TEST_F(PartialApplicationTest, CurryWrapsANamedFunction)
{
    // "(int;int)" names the result: an int function of one int. With b fixed to 1, calling it with
    // 41 gives 42.
    EXPECT_EQ(callMade(partial(context->curryFunction, "(int;int)", functionValue(add), {open(), builder.constant(1)}),
                       {41}),
              (std::vector<int>{42, 42}));
    // Every position open: the same function again, through a wrapper.
    EXPECT_EQ(callMade(partial(context->curryFunction, "(int;int,int)", functionValue(add), {open(), open()}),
                       {40, 2}),
              (std::vector<int>{42, 42}));
}

TEST_F(PartialApplicationTest, ClosureKeepsItsCapturedValue)
{
    // A lambda x + step capturing step: __curry evaluates it with step bound.
    auto* step = new FreeVariable(context, "step", context->intType);
    // The captured variable follows x, which has slot 0, so the frame size of 2 set below covers
    // both.
    step->setAddress(1);
    Function* lambda = withBody("__lambda_test", {param("x", 0), step}, 0x1080, [&](NodeAssembler& assembler, Function* f) {
        return sum(assembler, f->parameter(0), f->parameter(1));
    });
    lambda->setFrameSize(2);
    // The captured value is passed like an ordinary argument in the position of step. Later 37
    // arrives as x, and 37 + 5 gives 42.
    Node* closure = partial(context->curryFunction, "(int;int)", functionValue(lambda), {open(), builder.constant(5)});
    EXPECT_EQ(callMade(closure, {37}), (std::vector<int>{42, 42}));
}

TEST_F(PartialApplicationTest, EvaluateAndApplyChooseByLambda)
{
    // __partial_eval copies add's body; __partial_apply wraps add; both give 42.
    for (const Function* how : {context->partialEvalFunction, context->partialApplyFunction})
        EXPECT_EQ(callMade(partial(how, "(int;int)", functionValue(add), {builder.constant(40), open()}), {2}),
                  (std::vector<int>{42, 42}));
}

TEST_F(PartialApplicationTest, FailuresNameTheFunction)
{
    // A captured variable left open cannot run.
    auto* step = new FreeVariable(context, "step", context->intType);
    // step is a captured variable in the second position. Nobody can supply it when the function
    // is called later, so leaving it open has to fail while the wrapper is being made.
    Function* captures = withBody("captures", {param("x", 0), step}, 0x80,
                                  [&](NodeAssembler&, Function*) { return builder.constant(1); });
    EXPECT_EQ(error(partial(context->curryFunction, "(int;int)", functionValue(captures), {open(), open()})),
              "inconsistant signature usage during partial application of captures");
    // The same mistake through __partial_eval reports "evaluation" instead of "application", so
    // the text tells which of the two was used.
    EXPECT_EQ(error(partial(context->partialEvalFunction, "(int;int)", functionValue(captures), {open(), open()})),
              "inconsistant signature usage during partial evaluation of captures");
    // One value node short.
    EXPECT_EQ(error(partial(context->curryFunction, "(int;int)", functionValue(add), {open()})),
              "inconsistant signature usage during partial application of add");
    // The value list is one short here as well, yet the nil report is awaited: the missing
    // function has to be noticed before its parameters are counted.
    EXPECT_EQ(error(partial(context->curryFunction, "(int;int)", builder.object(add->type(), nullptr), {open()})),
              "nil argument to function");
}

} // namespace
