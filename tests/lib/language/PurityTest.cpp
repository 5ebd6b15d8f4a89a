// Bodies classed by purity when a function gets its body.
#include "LanguageFixture.h"

#include "core/Class.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace QzTest;

namespace {

// Gives the native declarations a real function to point at. The tests read attributes and run no
// tree, so its result is never used.
int anyInt(const Node&, Thread&) { return 0; }

// Holds one native function of each purity, a global and a class with a field. The tests combine
// them into bodies, hand these to setBody and read the attributes that result.
class PurityTest : public ::testing::Test
{
  protected:
    PurityTest()
    {
        pure = declare("pure", Function::AttrPure | Function::AttrNoSideEffects, {"int", "int"});
        impure = declare("impure", 0, {"int"});
        conditional = declare("conditional", Function::AttrPure | Function::AttrPureIfArgsPure, {"int"});
        global = new GlobalVariable(context, "g", context->intType, 0, 0, nullptr);
        point = new Class(context, "Point", nullptr);
        x = new MemberVariable(context, "x", context->intType, 0, false, Variable::Attribute(0));
        context->globalModule()->addSymbols(global, point, nullptr);
        point->addSymbol(x);
    }
    ~PurityTest() override { delete context; }

    // Declares a native function returning int. Its types are given by name in a tagged argument
    // list that runs to DeclEnd, and its attributes are the caller's word, with no body to check
    // them against.
    Function* declare(const char* name, unsigned attributes, std::vector<const char*> args)
    {
        Function::DeclStringList names(args.begin(), args.end());
        auto* f = new Function(context, name, nodeFunc<int>(anyInt), attributes, Function::DeclReturn, "int",
                               Function::DeclArgList, &names, Function::DeclEnd);
        context->globalModule()->addSymbol(f);
        return f;
    }

    // A function defined in the language with one parameter of the given type.
    Function* defined(const char* name, const Type* parameterType)
    {
        ParameterVariable* params[] = {new ParameterVariable(context, "p", parameterType, 0)};
        // The body starts as a typed null and the attributes as 0. The function has to exist
        // first, since a body may refer to its parameter or, in the recursion case, to the
        // function itself.
        auto* f = new Function(context, name, context->intType, 1, params, static_cast<Node*>(nullptr), 0);
        context->globalModule()->addSymbol(f);
        return f;
    }

    Node* call(const Function* f, std::initializer_list<Node*> args) { return builder.call(f, args); }
    Node* parameter(const Function* f, const Type* type)
    {
        // A leaf node: the parameter is its symbol, and the type's machine representation supplies
        // the function that reads it from the stack.
        return new Node(0, type->machineRep()->dereferenceStack, f->parameters()[0]);
    }
    Node* readGlobal() { return new Node(0, IntRep::_rep->dereferenceGlobal, global); }
    Node* field(Node* object)
    {
        // Made with room for one argument, which setArg then fills with the object whose field is
        // read.
        Node* node = new Node(1, IntRep::_rep->dereferenceClassMember, x);
        node->setArg(object, 0);
        return node;
    }

    // Must stay above builder, which is initialized from it; members are initialized in the order
    // they are declared.
    TestContext* context = new TestContext;
    TreeBuilder builder{context};
    Function* pure;
    Function* impure;
    Function* conditional;
    GlobalVariable* global;
    Class* point;
    MemberVariable* x;
};

TEST_F(PurityTest, BodiesAreClassedByWhatTheyCallAndRead)
{
    const struct
    {
        const char* what;
        // A function rather than a finished tree, because the body needs the f that the loop
        // creates for each case.
        std::function<Node*(Function* f)> body;
        // The expected attributes: 0x60 for pure, 0x4020 for pure if the arguments are, 0 for
        // impure.
        unsigned purity;
        bool objectParameter;
    } cases[] = {
        {"pure calls on parameters and constants",
         [&](Function* f) { return call(pure, {parameter(f, context->intType), builder.constant(1)}); }, 0x60, false},
        {"a global read anywhere",
         [&](Function* f) {
             return call(pure, {parameter(f, context->intType), call(pure, {builder.constant(1), readGlobal()})});
         },
         0, false},
        {"fields of the parameter",
         [&](Function* f) { return call(pure, {field(parameter(f, point)), builder.constant(2)}); }, 0x60, true},
        {"direct recursion",
         [&](Function* f) { return call(pure, {call(f, {parameter(f, context->intType)}), builder.constant(1)}); },
         0x60, false},
        {"a conditionally pure call on pure arguments",
         [&](Function* f) { return call(conditional, {parameter(f, context->intType)}); }, 0x4020, false},
        {"an impure call", [&](Function* f) { return call(impure, {parameter(f, context->intType)}); }, 0, false},
        {"no body", [&](Function*) -> Node* { return nullptr; }, 0, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The cast gives both branches the common type const Type*; the field case needs a Point
        // parameter, the others an int.
        Function* f = defined("f", c.objectParameter ? static_cast<const Type*>(point) : context->intType);
        f->setBody(c.body(f));
        EXPECT_EQ(f->baseAttributes(), c.purity);
        EXPECT_EQ(f->isPure(), c.purity != 0);
        // Only 0x60 is free of side effects. A conditionally pure body, 0x4020, is reported as
        // pure and as having side effects at once.
        EXPECT_EQ(f->hasSideEffects(), c.purity != 0x60);
        EXPECT_EQ(f->isPureIfArgsPure(), c.purity == 0x4020);
    }
}

// A function whose body calls a conditionally pure one is conditionally pure
// itself, and so is every function calling it in turn.
TEST_F(PurityTest, ConditionalPurityPropagates)
{
    Function* first = defined("first", context->intType);
    first->setBody(call(conditional, {parameter(first, context->intType)}));
    Function* second = defined("second", context->intType);
    // The outer call is pure, but its argument calls first, which is 0x4020 by now, so second
    // becomes 0x4020 too. Each body must be set before its callers' bodies for this to be seen.
    second->setBody(call(pure, {call(first, {parameter(second, context->intType)}), builder.constant(3)}));
    EXPECT_EQ(second->baseAttributes(), 0x4020u);
    Function* third = defined("third", context->intType);
    // Impurity outweighs conditional purity: one argument calls impure, the other second, and the
    // result is 0.
    third->setBody(call(pure, {call(impure, {builder.constant(1)}), call(second, {builder.constant(2)})}));
    EXPECT_EQ(third->baseAttributes(), 0u);
}

TEST_F(PurityTest, DeclaredFlagsStayUntilABodyIsGiven)
{
    ParameterVariable* params[] = {new ParameterVariable(context, "p", context->intType, 0)};
    // AttrPure alone reads back as 0x60, so declaring a function pure also declares it free of
    // side effects.
    auto* f = new Function(context, "f", context->intType, 1, params, static_cast<Node*>(nullptr),
                           Function::AttrPure);
    context->globalModule()->addSymbol(f);
    EXPECT_TRUE(f->isPure());
    EXPECT_FALSE(f->hasSideEffects());
    EXPECT_EQ(f->baseAttributes(), 0x60u);
    // The analysis replaces the declared flags instead of adding to them, taking 0x60 to 0.
    f->setBody(call(impure, {builder.constant(1)}));
    EXPECT_EQ(f->baseAttributes(), 0u);

    // Native functions keep their declared flags: nothing analyses them.
    EXPECT_EQ(pure->baseAttributes(), 0x60u);
    // Compare 0x4020 for analysed bodies: the declared form also keeps the bit 0x40.
    EXPECT_EQ(conditional->baseAttributes(), 0x4060u);
}

} // namespace
