// The structural built-in functions and the shared object node functions on
// application and worker threads: dynamic casts, the conditional over
// objects, pattern and case tests, returns and tail calls chosen per node,
// assignment through references, identity, printing, allocation and
// abstract methods.
#include "ThreadRunTest.h"

#include "core/Class.h"
#include "core/ClassInstance.h"
#include "core/FunctionType.h"
#include "core/Interface.h"
#include "core/ReferenceType.h"
#include "exec/BaseFunctions.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// Builds small node trees around the built-in functions and checks their static type, chosen node
// function, result or error text. The fixture declares a few classes, an interface and two
// instances that the tests share. Object results are compared inside the tree by an identity call,
// so that they can be read as 1 or 0. Trees run on both kinds of thread also report how often a
// counting helper ran and, where it matters, how many jump points were left.
class StructuralFunctionTest : public ThreadRunTest
{
  protected:
    // Square derives from Shape, while Other stands apart. Nothing declares that Square implements
    // Measurable: the cast cases rely on its having a matching measure method, which Shape lacks.
    StructuralFunctionTest()
    {
        shape = builder.declareClass("Shape", nullptr);
        square = builder.declareClass("Square", shape);
        other = builder.declareClass("Other", nullptr);
        measurable = new Interface(context, "Measurable");
        context->globalModule()->addSymbol(measurable);
        ParameterVariable* self[] = {new ParameterVariable(context, "self", measurable, 0)};
        // The null body leaves only a signature: one self argument and an int result.
        measurable->addSymbol(new MemberFunction(context, "measure", context->intType, 1, self, static_cast<Node*>(nullptr), 0));
        ParameterVariable* squareSelf[] = {new ParameterVariable(context, "self", square, 0)};
        // Name, argument count and return type repeat those of the interface method, and only self
        // differs in type. Without this method, casting a Square to Measurable would fail as it
        // does for a Shape.
        square->addSymbol(new MemberFunction(context, "measure", context->intType, 1, squareSelf,
                                             builder.constant(4), 0));
        squareObject = ClassInstance::allocate(square);
        shapeObject = ClassInstance::allocate(shape);
        const Type* o = context->objectType;
        // Both parameters are plain objects, so instances of unrelated classes, and nil, can be
        // compared.
        eq = builder.native("==", nodeFunc<bool>(BaseFunctions::eq), context->boolType, {o, o});
        // Each evaluation of objectOf is counted, which lets a test tell how many branches of a
        // tree really ran.
        objectOf = builder.native("objectOf", nodeFunc<void*>(countedObject), shape, {shape});
    }

    // The static type is given separately from the object, so a Square instance can be presented
    // as a Shape or as a plain object.
    Node* object(const Type* type, void* o) { return builder.object(type, o); }
    Node* boolean(bool value) { return builder.boolean(value); }

    // The target type is passed as a nil object of that type. Only the type of this first argument
    // matters, not its value.
    Node* dynamicCast(const Type* target, Node* objectNode)
    {
        return builder.call(context->dynamicCast, {object(target, nullptr), objectNode});
    }

    // 1 when the tree yields exactly that object.
    int sameObject(Node* tree, void* expected)
    {
        // A null expected pointer is allowed and then requires the tree to yield nil.
        return value(builder.call(eq, {tree, object(context->objectType, expected)}));
    }

    Class* shape;
    Class* square;
    Class* other;
    Interface* measurable;
    // Its runtime class is Square even where a tree presents it as Shape or object.
    ClassInstance* squareObject;
    ClassInstance* shapeObject;
    Function* eq;
    Function* objectOf;
};

TEST_F(StructuralFunctionTest, DynamicCastsBetweenClassesAndToInterfaces)
{
    // Every source enters the cast typed as Shape, so the outcome depends on the runtime class of
    // the object. Nil has no class to test and passes through as nil, for a class and for an
    // interface alike.
    const struct
    {
        const char* what;
        const Type* target;
        ClassInstance* source;
        ClassInstance* expected;
        const char* error;
    } cases[] = {
        {"nil to a class", shape, nullptr, nullptr, ""},
        {"nil to an interface", measurable, nullptr, nullptr, ""},
        {"to the base class", shape, squareObject, squareObject, ""},
        {"to the derived class it is", square, squareObject, squareObject, ""},
        {"to a derived class it is not", square, shapeObject, nullptr, "bad dynamic cast"},
        {"to an unrelated class", other, squareObject, nullptr, "bad dynamic cast"},
        {"to an implemented interface", measurable, squareObject, squareObject, ""},
        {"to an interface not implemented", measurable, shapeObject, nullptr, "bad dynamic cast"},
        {"to a type that is neither", context->intType, squareObject, nullptr, "bad dynamic cast"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Node* cast = dynamicCast(c.target, object(shape, c.source));
        // The node has the target type even in the rows that fail, because the type is settled
        // before the tree runs.
        EXPECT_EQ(cast->type(), c.target);
        // An empty error text marks a cast that must succeed, and its result is compared by
        // identity. In the failing rows the expected object plays no part.
        if (*c.error)
            EXPECT_EQ(error(cast), c.error);
        else
            EXPECT_EQ(sameObject(cast, c.expected), 1);
    }
}

TEST_F(StructuralFunctionTest, TheConditionalOverObjectsEvaluatesOneBranch)
{
    for (bool condition : {true, false})
    {
        // Both branches go through the counting helper, so evaluating the unchosen one would be
        // noticed even though its value is dropped.
        Node* chosen = builder.call(context->conditional, {boolean(condition),
                                                           builder.call(objectOf, {object(shape, squareObject)}),
                                                           builder.call(objectOf, {object(shape, shapeObject)})});
        EXPECT_EQ(chosen->type(), shape);
        for (const Outcome& o :
             onBothThreads(builder.call(eq, {chosen, object(shape, condition ? squareObject : shapeObject)})))
        {
            EXPECT_EQ(o.error, "");
            EXPECT_EQ(o.value, 1);
            // Each run must count exactly 1. A count of 2 would mean that both branches were
            // evaluated.
            EXPECT_EQ(o.counted, 1);
        }
    }
    // A nil first branch leaves the type to the second.
    Node* nilFirst = builder.call(context->conditional,
                                  {boolean(true), object(context->nilType, nullptr), object(square, nullptr)});
    EXPECT_EQ(nilFirst->type(), square);
}

TEST_F(StructuralFunctionTest, PatternAndCaseTests)
{
    // An int-valued statement list holding a pattern: not of the test's own type.
    auto pattern = [&](bool passes) {
        // When the inner pattern fails, the enclosing test must give 0, although the list would
        // otherwise go on to end in 1.
        return builder.call(builder.sequence,
                            {builder.call(context->boolPatternTest, {boolean(passes)}), builder.constant(1)});
    };
    auto test = [&](std::initializer_list<Node*> args) { return builder.call(context->patternTest, args); };
    auto caseTest = [&](std::initializer_list<Node*> args) { return builder.call(context->caseTest, args); };
    // The counting call shows how far evaluation went: {false, count} gives value 0 and count 0,
    // so the second argument was never reached, while {true, count} gives 1 and 1. A lone argument
    // is evaluated but the test is still false. A case test evaluates its reference once, however
    // many cases follow it.
    const struct
    {
        const char* what;
        Node* tree;
        int value;
        int counted;
    } cases[] = {
        {"one argument", test({builder.call(count)}), 0, 1},
        {"one failing pattern", test({builder.call(context->boolPatternTest, {boolean(false)})}), 0, 0},
        {"a true bool", test({boolean(true), builder.call(count)}), 1, 1},
        {"a false bool", test({boolean(false), builder.call(count)}), 0, 0},
        {"a failing bool pattern", test({builder.call(context->boolPatternTest, {boolean(false)}), builder.call(count)}), 0, 0},
        {"a passing pattern", test({pattern(true), builder.call(count)}), 1, 1},
        {"a failing pattern", test({pattern(false), builder.call(count)}), 0, 0},
        {"a passing bool pattern alone", builder.call(context->boolPatternTest, {boolean(true)}), 1, 0},
        {"a case test with its reference only", caseTest({builder.call(count)}), 0, 1},
        {"a case test with a true case", caseTest({builder.call(count), boolean(false), boolean(true)}), 1, 1},
        {"a case test without one", caseTest({builder.call(count), boolean(false), boolean(false)}), 0, 1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Rows whose pattern is an int-valued list are still typed bool: the type belongs to the
        // test and not to its arguments.
        EXPECT_EQ(c.tree->type(), context->boolType);
        for (const Outcome& o : onBothThreads(c.tree))
        {
            EXPECT_EQ(o.error, "");
            EXPECT_EQ(o.value, c.value);
            EXPECT_EQ(o.counted, c.counted);
            // A test must remove its jump point whether it passes or fails, as one left behind
            // would refer to a test that has already ended.
            EXPECT_EQ(o.jumpPoints, 0u);
        }
    }
    // An error inside a test takes the test's point with it.
    EXPECT_EQ(value(builder.call(kept, {builder.call(builder.sequence, {test({builder.call(builder.fail)}),
                                                                         builder.constant(1)})})),
              2 + 1);
}

TEST_F(StructuralFunctionTest, ReturnsTailCallsAndBlocksChooseTheirFunctionPerNode)
{
    Function* f = builder.defined("f", context->intType, 0, 0);
    // These nodes are only inspected, not run. Returning 1 selects the IntRep entry and returning
    // true the BoolRep entry, so one built-in serves every kind of value and the choice follows
    // the type of the argument.
    const struct
    {
        const char* what;
        Node* node;
        NodeFunc func;
        const Type* type;
    } cases[] = {
        {"return of an int", builder.returnValue(builder.constant(1)), IntRep::_rep->functionReturnFunc, context->intType},
        {"return of a bool", builder.returnValue(boolean(true)), BoolRep::_rep->functionReturnFunc, context->boolType},
        {"return without a value", builder.call(context->returnVoid), VoidRep::_rep->functionReturnFunc, context->voidType},
        {"tail call", builder.tailCall(builder.call(f)), IntRep::_rep->tailFuse, context->intType},
        {"statement list", builder.call(builder.sequence, {boolean(true)}), BoolRep::_rep->simpleBlock, context->boolType},
        {"pattern block", builder.call(context->patternBlock, {builder.constant(1)}), IntRep::_rep->patternBlock, context->intType},
        {"frame block", builder.call(context->frame, {builder.constant(1)}), IntRep::_rep->frameBlock, context->intType},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.node->func, c.func);
        EXPECT_EQ(c.node->type(), c.type);
    }
    // Without a node there is no argument type to choose by, so returnValue has no function to
    // offer. The no-op does not depend on its node and gives its fixed function.
    EXPECT_EQ(context->returnValue->func(nullptr), nullptr);
    EXPECT_EQ(context->noOp->func(nullptr), context->noOp->nodeFunc());
    // The no-op leaves the list's value alone, which comes from the last statement, 2.
    EXPECT_EQ(value(builder.call(builder.sequence, {builder.call(context->noOp), builder.constant(2)})), 2);

    // The call of a function object returns the called function's kind, not
    // the function object's.
    FunctionType* type = context->functionType("(bool;)");
    // Calling a function object goes through a member of its type named "()". The cast also gives
    // null when that member is of another class, so the assertion covers both a missing and a
    // wrong symbol.
    auto* call = dynamic_cast<const DynamicActivation*>(type->findSymbol(context->internName("()")));
    ASSERT_NE(call, nullptr);
    // The one argument slot is left unset, which is enough because the node is only used to choose
    // a function and is not evaluated.
    Node* node = new Node(1, nullptr, call);
    EXPECT_EQ(call->func(node), BoolRep::_rep->dynamicActivation);
    EXPECT_EQ(call->baseAttributes(), 0x4860u);
}

TEST_F(StructuralFunctionTest, AssignmentThroughAReference)
{
    const AssignAsReference* assign = context->assignAsReference();
    ASSERT_NE(assign, nullptr);
    bool inGlobalModule = false;
    // Overloads of "=" share a chain, so the whole chain is walked; this function need not be the
    // first one found.
    for (const Symbol* s = context->globalModule()->findSymbol(context->internName("=")); s; s = s->nextOverload())
        inGlobalModule = inGlobalModule || s == assign;
    EXPECT_TRUE(inGlobalModule);

    const Type* reference = new ReferenceType(context, "object&", context->objectType);
    context->globalModule()->addSymbol(const_cast<Type*>(reference));
    Bindings bindings;
    Context::MatchType kind = Context::ExactMatch;
    // The second argument is nil where an object is wanted, so the function fits only by a cast.
    // Starting kind at ExactMatch proves that the call changed it.
    EXPECT_EQ(context->matchFunction({assign}, {reference, context->nilType}, bindings, kind), assign);
    EXPECT_EQ(kind, Context::CastMatch);

    // The tree writes global slot 0, so that slot must exist before it runs.
    process->globals.resize(1);
    auto* variable = new GlobalVariable(context, "g", context->objectType, 0, 0, nullptr);
    context->globalModule()->addSymbol(variable);
    Node* store = new Node(2, assign->func(nullptr), assign);
    // The left side yields a reference to the slot and not its contents, which gives the
    // assignment a place to write to.
    store->setArg(new Node(0, PointerRep::_rep->referenceGlobal, variable), 0);
    store->setArg(object(context->objectType, squareObject), 1);
    // The assignment returns the reference it was given, which is why it can serve as the argument
    // of the dereference below.
    EXPECT_EQ(store->type(), reference);
    Node* load = new Node(1, nodeFunc<void*>(BaseFunctions::dereference), context->objectType);
    // Running the load runs the store beneath it first, so one tree both writes the slot and reads
    // it back. The slot itself is then checked from outside the tree.
    load->setArg(store, 0);
    EXPECT_EQ(sameObject(load, squareObject), 1);
    EXPECT_EQ(process->globals[0]._Pointer, squareObject);
}

TEST_F(StructuralFunctionTest, IdentityOfObjects)
{
    const Type* o = context->objectType;
    const Type* b = context->boolType;
    Function* neq = builder.native("!=", nodeFunc<bool>(BaseFunctions::neq), b, {o, o});
    Function* equals = builder.native("equals", nodeFunc<bool>(BaseFunctions::equals), b, {o, o});
    Function* itself = builder.native("itself", nodeFunc<void*>(BaseFunctions::objIdent), o, {o});
    // The first operand is squareObject in each row, and second is compared with it. The nil rows
    // check that a null operand gives an ordinary answer: neq yields 1 and equals yields 0.
    const struct
    {
        Function* f;
        void* second;
        int value;
    } cases[] = {{eq, squareObject, 1}, {eq, shapeObject, 0}, {neq, squareObject, 0},
                 {neq, nullptr, 1},     {equals, squareObject, 1}, {equals, nullptr, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(value(builder.call(c.f, {object(o, squareObject), object(o, c.second)})), c.value) << c.f->name();
    EXPECT_EQ(sameObject(builder.call(itself, {object(o, squareObject)}), squareObject), 1);
}

TEST_F(StructuralFunctionTest, PrintingObjects)
{
    std::ostringstream out;
    // Output must be redirected before the first print runs, or the text would not reach this
    // stream.
    context->setOutput(out);
    // A function without an implementation is enough, since it is only printed and not called.
    Function* f = builder.native("f", nullptr, context->intType);
    const FunctionType* type = f->type();
    Function* print = builder.native("print", nodeFunc<void>(BaseFunctions::print), context->voidType, {type});
    EXPECT_EQ(error(builder.call(print, {object(type, nullptr)})), "");
    EXPECT_EQ(out.str(), "nil\nnil\n");
    // The stream is emptied so that the next check sees the function object's text alone. Nil is
    // printed with a newline after it, the function object as its bare name.
    out.str("");
    EXPECT_EQ(error(builder.call(print, {object(type, FunctionObject::allocate(type, f))})), "");
    EXPECT_EQ(out.str(), "ff");
}

TEST_F(StructuralFunctionTest, AllocationAndAbstractMethods)
{
    using F = Function;
    // classAllocate takes no arguments, so the class to create has to come from the function being
    // called. The variable argument list must finish with DeclEnd, which marks where the
    // declaration stops.
    auto* make = new MemberFunction(context, "Square", nodeFunc<void*>(BaseFunctions::classAllocate), 0,
                                    F::DeclReturn, "Square", F::DeclEnd);
    square->addSymbol(make);
    for (Thread* thread : {process->newApplicationThread(), process->newProcessThread()})
    {
        thread->run(builder.call(make), true);
        // This is checked before the return value is read, because a run that ended in an
        // exception has no result to inspect.
        ASSERT_FALSE(thread->uncaughtException);
        auto* made = static_cast<Object*>(thread->returnValue._Pointer);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->type, square);
        // Allocation must give a new object and not hand out the fixture's instance.
        EXPECT_NE(made, squareObject);
    }
    // The same native function is used here without being set up as a class's constructor, so it
    // finds no class to allocate and raises an error.
    Function* stray = builder.native("stray", nodeFunc<void*>(BaseFunctions::classAllocate), context->objectType);
    EXPECT_EQ(error(builder.call(stray)), "unable to resolve symbol");

    auto* area = new MemberFunction(context, "area", nodeFunc<void>(BaseFunctions::abstract), 0, F::DeclReturn,
                                    "int", F::DeclArgs, "Shape", F::DeclEnd);
    shape->addSymbol(area);
    // The call passes a Square, which has no area of its own, and reaches the abstract function.
    // The message names the function that was called.
    EXPECT_EQ(error(builder.call(area, {object(shape, squareObject)})),
              "illegal call to abstract function \"area\"");
}

} // namespace
