// Functions: the native declaration list, counts and attribute words,
// resolution to types, printing, mangled names, overload chains and matching.
#include "LanguageFixture.h"

#include "core/Signature.h"
#include "core/TypePattern.h"

#include <ZolTest/CapturedOutput.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>

using namespace QzTest;

namespace {

// Functions are declared with marker lists, with parameter objects or with a tree as body, and
// then queried for counts, attributes, types, printed text and mangled names. Types given by name
// are found through the scope a function belongs to, so nearly every test adds its functions to
// the global module before asking. The two empty native functions serve as addresses that a
// declaration keeps and hands back. Calls appear as nodes whose type is asked for, without being
// evaluated.
void compiledTwin() {}

int nativeBody(const Node&, Thread&) { return 0; }

class FunctionTest : public ::testing::Test
{
  protected:
    FunctionTest()
    {
        floatType = context->floatType;
        context->setError(errors);
    }
    // Deleted in the body, while the stream that the context reports to is still alive.
    ~FunctionTest() override { delete context; }

    // Added to the global module, where its types are found.
    template <typename F>
    F* global(F* function)
    {
        // Returning the argument with its own type lets a declaration be wrapped in this call and
        // still be used as a MemberFunction.
        context->globalModule()->addSymbol(function);
        return function;
    }

    static std::string printed(const Symbol* symbol)
    {
        std::ostringstream out;
        symbol->output(out);
        return out.str();
    }

    // Gives the same value on each call, so tests can compare a function's stored node function
    // with it.
    static NodeFunc body() { return nodeFunc<int>(nativeBody); }

    TestContext* context = new TestContext;
    const Type* floatType;
    std::ostringstream errors;
};

using F = Function;

TEST_F(FunctionTest, DeclarationListsGiveCountsAttributesAndSignature)
{
    Value seven;
    seven._int = 7;
    const struct
    {
        const char* what;
        // Each declaration waits until the loop calls it, so it is made and added to the module
        // under its own trace.
        std::function<Function*()> declare;
        int minimum;
        int maximum;
        // The word as read back, which can differ from the one given: 0 comes back as 0x40.
        unsigned attributes;
        const char* printed;
    } cases[] = {
        {"return only", [&] { return new F(context, "f", body(), 0, F::DeclReturn, "int", F::DeclEnd); }, 0, 0, 0x40,
         "f (int;)"},
        {"int, optional float",
         [&] {
             // What follows the optional marker raises the maximum but not the minimum, hence 1
             // and 2.
             return new F(context, "f", body(), 0, F::DeclReturn, "int", F::DeclArgs, "int", F::DeclOptional, "float",
                          F::DeclEnd);
         },
         1, 2, 0x40, "f (int; int, float)"},
        {"maximum 999999 keeps its low 16 bits",
         [&] {
             // 999999 is 15 * 65536 + 16959, and the remainder is what is kept.
             return new F(context, "f", body(), 0, F::DeclReturn, "int", F::DeclArgs, "int", F::DeclMaxArgs, 999999,
                          F::DeclEnd);
         },
         1, 16959, 0x40, "f (int; int)"},
        {"open maximum",
         [&] {
             // 0xffff is the largest count that 16 bits hold, so it comes back whole as 65535.
             return new F(context, "f", body(), 0, F::DeclReturn, "int", F::DeclArgs, "int", F::DeclMaxArgs, 0xffff,
                          F::DeclEnd);
         },
         1, 65535, 0x40, "f (int; int)"},
        {"maximum before the arguments is raised by them",
         [&] {
             // The maximum of 1 is read first, and the three required arguments then lift both
             // counts to 3.
             return new F(context, "f", body(), 0, F::DeclMaxArgs, 1, F::DeclReturn, "int", F::DeclArgs, "int",
                          "int", "int", F::DeclEnd);
         },
         3, 3, 0x40, "f (int; int, int, int)"},
        {"commutative pure operator with a compiled twin",
         [&] {
             // Of 0x8065 the base attributes keep 0x65; the bit 0x8000 is not among them.
             return new F(context, "+", body(), 0x8065, F::DeclCompiled, compiledTwin, F::DeclReturn, "int",
                          F::DeclArgs, "int", "int", F::DeclEnd);
         },
         2, 2, 0x65, "operator + (int; int, int)"},
        {"a default parameter raises only the maximum",
         [&] {
             // The parameter a has no default and is required, while b carries the 7 and may be
             // left out.
             return new F(context, "f", body(), 0, F::DeclReturn, "int", F::DeclParameters,
                          new ParameterVariable(context, "a", "int", 0),
                          new ParameterVariable(context, "b", "int", 0, seven), F::DeclEnd);
         },
         1, 2, 0x40, "f (int; int a, int b = 7)"},
        {"an argument list of names",
         [&] {
             // The function is given the list's address, so the list is static and outlives this
             // call.
             static F::DeclStringList names{"float", "int"};
             return new F(context, "f", body(), F::AttrDataNode, F::DeclReturn, "int", F::DeclArgList, &names,
                          F::DeclEnd);
         },
         2, 2, 0x2040, "f (int; float, int)"},
        {"items before the first marker are skipped",
         [&] { return new F(context, "f", body(), 0, "junk", F::DeclReturn, "float", F::DeclEnd); }, 0, 0, 0x40,
         "f (float;)"},
        // Most of these items are passed on the stack, where an int marker
        // would fill only half of its word.
        {"a long list",
         [&] {
             // Markers may repeat. The later return type "int" replaces "float", and the last
             // "float" is a required argument again although it follows optional ones: 4 + 1 gives
             // the minimum of 5. The maximum is the low half of 999999 once more.
             return new F(context, "f", body(), F::AttrCast | F::AttrLossy, F::DeclReturn, "float", F::DeclArgs, "int",
                          "int", "float", "int", F::DeclOptional, "float", "int", "float", F::DeclCompiled,
                          compiledTwin, F::DeclReturn, "int", F::DeclMaxArgs, 999999, F::DeclArgs, "float",
                          F::DeclEnd);
         },
         5, 16959, 0x58, "f (int; int, int, float, int, float, int, float, float)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The types must be findable before the checks, since the printed form depends on them.
        Function* f = global(c.declare());
        EXPECT_EQ(f->minArgs(), c.minimum);
        EXPECT_EQ(f->maxArgs(), c.maximum);
        EXPECT_EQ(f->baseAttributes(), c.attributes);
        EXPECT_EQ(printed(f), c.printed);
        EXPECT_TRUE(f->isNative());
        // Position -1 stands for the return type.
        EXPECT_EQ(f->argType(-1), f->returnType());
        EXPECT_NE(f->returnType(), nullptr);
    }
}

TEST_F(FunctionTest, DeclaredPartsAreKept)
{
    Function* plus = global(new F(context, "+", body(), 0x8065, F::DeclCompiled, compiledTwin, F::DeclReturn, "int",
                                  F::DeclArgs, "int", "int", F::DeclEnd));
    EXPECT_EQ(plus->compiledFunction(), &compiledTwin);
    EXPECT_EQ(plus->nodeFunc(), body());
    // For a native function the function to run is the declared one itself.
    EXPECT_EQ(plus->func(nullptr), body());
    EXPECT_TRUE(plus->isOperator());
    EXPECT_TRUE(plus->isCommutative());
    EXPECT_TRUE(plus->isPure());
    EXPECT_FALSE(plus->hasSideEffects());
    EXPECT_EQ(plus->numArgs(), 2);
    EXPECT_EQ(plus->argType(-1), context->intType);
    EXPECT_EQ(plus->argType(1), context->intType);
    // A position past the last argument gives null.
    EXPECT_EQ(plus->argType(2), nullptr);
    EXPECT_EQ(plus->argTypeName(0).str(), "int");
    EXPECT_EQ(plus->returnTypeName().str(), "int");
    // Declared by type names alone, it has no parameter objects.
    EXPECT_EQ(plus->parameter(0), nullptr);
    // The operator sign is written as "Plus_", and the return type and argument types follow, each
    // after an underscore; that is where the double underscore comes from.
    EXPECT_EQ(plus->mangledName(), "Plus__int_int_int");

    // Without the native bit the function is activated through its result kind.
    Function* notNative = global(new F(context, "g", body(), F::AttrNotNative, F::DeclReturn, "int", F::DeclEnd));
    EXPECT_FALSE(notNative->isNative());
    EXPECT_EQ(notNative->func(nullptr), IntRep::_rep->functionActivationFunc);
    // The attribute that made it non-native does not show in this word.
    EXPECT_EQ(notNative->baseAttributes(), 0x40u);

    // The data-node attribute marks the symbol too.
    Function* data = global(new F(context, "d", body(), F::AttrDataNode, F::DeclReturn, "int", F::DeclEnd));
    EXPECT_TRUE(data->isDataNode());
    EXPECT_TRUE(data->state() & Symbol::DataBit);
}

TEST_F(FunctionTest, ParametersTakeTheirPositionsAsSlots)
{
    Value zero;
    // All three are created with slot 0, so the addresses 0, 1 and 2 checked below come from their
    // places in the list.
    auto* a = new ParameterVariable(context, "a", floatType, 0);
    auto* b = new ParameterVariable(context, "b", "int", 0, zero);
    auto* c = new ParameterVariable(context, "c", "float", 0);
    Function* f = global(new F(context, "f", body(), 0, F::DeclReturn, "int", F::DeclParameters, a, b,
                               F::DeclOptional, c, F::DeclEnd));
    EXPECT_TRUE(f->hasParameterObjects());
    EXPECT_EQ(a->address(), 0);
    EXPECT_EQ(b->address(), 1);
    EXPECT_EQ(c->address(), 2);
    // Only a is required: b has a default and c follows the optional marker.
    EXPECT_EQ(f->minArgs(), 1);
    EXPECT_EQ(f->maxArgs(), 3);
    EXPECT_EQ(f->parameter(1), b);
    EXPECT_EQ(f->parameter(3), nullptr);
    // Before the first as well as past the last parameter the answer is null, unlike argType,
    // where -1 means the return type.
    EXPECT_EQ(f->parameter(-1), nullptr);
    EXPECT_EQ(a->scope(), f);
    // One type was given as a pointer, the other by name, and both are answered alike.
    EXPECT_EQ(f->argType(0), floatType);
    EXPECT_EQ(f->argType(1), context->intType);
    EXPECT_EQ(printed(f), "f (int; float a, int b = 0, float c)");
}

// A function defined in the language: its parameters, free variables and body.
TEST_F(FunctionTest, LanguageDefinedFunctions)
{
    Value half;
    half._float = 0.5f;
    // Captured variables come after the arguments.
    ParameterVariable* params[] = {new ParameterVariable(context, "x", floatType, 0),
                                   new ParameterVariable(context, "y", floatType, 0, half),
                                   new FreeVariable(context, "captured", context->intType)};
    // The cast picks the constructor that takes a tree as body over the one that takes a node
    // function, as used for h below.
    Function* f = global(new F(context, "f", floatType, 3, params, static_cast<Node*>(nullptr), 0));
    EXPECT_FALSE(f->isNative());
    EXPECT_EQ(f->frameSize(), 3);
    EXPECT_EQ(f->numArgs(), 2);
    // The captured variable is left out of numArgs and minArgs but counted in maxArgs, which makes
    // 2, 1 and 3.
    EXPECT_EQ(f->numFreeVariables(), 1);
    EXPECT_EQ(f->minArgs(), 1);
    EXPECT_EQ(f->maxArgs(), 3);
    EXPECT_EQ(f->baseAttributes(), 0u); // until setBody classes the body
    // A function with a tree as body runs through the activation function of its return type's
    // representation, here float.
    EXPECT_EQ(f->func(nullptr), FloatRep::_rep->functionActivationFunc);
    // The captured variable's type comes last with an F in front; the printed form leaves that
    // variable out.
    EXPECT_EQ(f->mangledName(), "f_float_float_float_Fint");
    EXPECT_EQ(printed(f), "f (float; float x, float y = 0.5)");

    // Without a declared return type it takes its body's.
    Function* g = global(new F(context, "g", nullptr, 0, nullptr, static_cast<Node*>(nullptr), 0));
    // Null until there is a body to take the type from.
    EXPECT_EQ(g->returnType(), nullptr);
    TreeBuilder builder(context);
    // The constant 4 has type int, which becomes the return type.
    g->setBody(builder.constant(4));
    EXPECT_EQ(g->returnType(), context->intType);

    // A native function with parameter objects.
    ParameterVariable* only[] = {new ParameterVariable(context, "n", "int", 0)};
    Function* h = global(new F(context, "h", context->intType, 1, only, body(), 0));
    EXPECT_TRUE(h->isNative());
    EXPECT_EQ(h->func(nullptr), body());
    EXPECT_EQ(printed(h), "h (int; int n)");
}

TEST_F(FunctionTest, UnresolvedFunctionsResolveOnceTheirTypesExist)
{
    Function* f = global(new F(context, "f", body(), 0, F::DeclReturn, "later", F::DeclArgs, "int", F::DeclEnd));
    EXPECT_EQ(f->returnType(), nullptr);
    EXPECT_EQ(f->signature(), nullptr);
    // One missing type keeps the whole function unresolved, so even the known "int" is not given
    // out.
    EXPECT_EQ(f->argType(0), nullptr);
    // The name is kept from the declaration and can be read without its type.
    EXPECT_EQ(f->returnTypeName().str(), "later");
    EXPECT_EQ(printed(f), "f(*unresolved*)");
    EXPECT_EQ(f->mangledName(), "f");
    EXPECT_EQ(f->type(), nullptr);
    // All the queries above leave a single warning.
    EXPECT_EQ(errors.str(), "WARNING: unable to resolve function f\n");

    auto* later = new ObjectType(context, "later");
    context->globalModule()->addSymbol(later);
    // No call to resolve is needed: asking for the return type tries again now that the name can
    // be found.
    EXPECT_EQ(f->returnType(), later);
    EXPECT_TRUE(f->isResolved());
    EXPECT_EQ(printed(f), "f (later; int)");

    // A function that is in no scope never resolves.
    auto* loose = new F(context, "loose", body(), 0, F::DeclReturn, "int", F::DeclEnd);
    EXPECT_EQ(loose->returnType(), nullptr);
    auto* empty = global(new F(context, "empty"));
    EXPECT_EQ(empty->numArgs(), 0);
    EXPECT_EQ(empty->returnType(), nullptr);
}

TEST_F(FunctionTest, TheReturnTypeCanBeSetOnAnyFunction)
{
    // An empty function gets a signature of its own.
    auto* empty = global(new F(context, "e"));
    empty->setReturnType(floatType);
    EXPECT_EQ(empty->returnType(), floatType);

    // A resolved function's signature is shared: the new return type makes a new one.
    Function* a = global(new F(context, "a", body(), 0, F::DeclReturn, "int", F::DeclArgs, "int", F::DeclEnd));
    Function* b = global(new F(context, "b", body(), 0, F::DeclReturn, "int", F::DeclArgs, "int", F::DeclEnd));
    // Functions with the same types share one signature object, which is why a change must not be
    // made in place.
    ASSERT_EQ(a->signature(), b->signature());
    a->setReturnType(floatType);
    EXPECT_EQ(a->returnType(), floatType);
    EXPECT_EQ(b->returnType(), context->intType);
    // The new signature takes over the argument types and differs in the return type.
    EXPECT_EQ(a->argType(0), context->intType);
}

// A call node's type is its function's return type as it stands at each
// evaluation; a function returning a pattern says on standard error that it
// should have told its call's type, and still gives the pattern.
TEST_F(FunctionTest, CallNodesHaveTheReturnType)
{
    // A pattern, added under a name so that the declarations below can mention it like a type.
    auto* anything = new MatchAnyThing(context, "anything");
    context->globalModule()->addSymbol(anything);
    Function* plain = global(new F(context, "plain", body(), 0, F::DeclReturn, "int", F::DeclArgs, "int", F::DeclEnd));
    Function* patternArgument =
        global(new F(context, "p", body(), 0, F::DeclReturn, "int", F::DeclArgs, "anything", F::DeclEnd));
    Function* patternResult = global(new F(context, "r", body(), 0, F::DeclReturn, "anything", F::DeclEnd));
    Function* changed = global(new F(context, "c", body(), 0, F::DeclReturn, "int", F::DeclEnd));
    // No symbol is called "nothing", so this one stays unresolved.
    Function* unresolved = global(new F(context, "u", body(), 0, F::DeclReturn, "nothing", F::DeclEnd));
    // A new node is made for each question, with no arguments, the function to run and the
    // function as its symbol.
    auto typeOf = [](const Function* f) { return (new Node(0, f->func(nullptr), f))->type(); };

    // The order of the rows matters: the second changes the return type of the function the first
    // has checked.
    const struct
    {
        const char* what;
        std::function<const Type*()> type;
        const Type* expected;
        // The function the message names, or null where standard error must stay empty.
        const Function* reported;
    } cases[] = {
        {"a plain function", [&] { return typeOf(plain); }, context->intType, nullptr},
        {"after its return type changed",
         [&] {
             // The node made afterwards must give the new type, not the one from the first row.
             plain->setReturnType(floatType);
             return typeOf(plain);
         },
         floatType, nullptr},
        {"a pattern argument only", [&] { return typeOf(patternArgument); }, context->intType, nullptr},
        {"a pattern result", [&] { return typeOf(patternResult); }, anything, patternResult},
        {"a pattern result set after resolution",
         [&] {
             // Asking once resolves the function, so that the pattern is set on a function already
             // resolved.
             typeOf(changed);
             changed->setReturnType(anything);
             return typeOf(changed);
         },
         anything, changed},
        {"unresolved", [&] { return typeOf(unresolved); }, nullptr, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Capturing starts before the type is asked for, since that is when the message is
        // written.
        ZolTest::CapturedOutput errorOutput(ZolTest::CapturedOutput::StandardError);
        EXPECT_EQ(c.type(), c.expected);
        EXPECT_EQ(errorOutput.text(),
                  c.reported ? "Function: " + printed(c.reported) + "\n\tneeds to implement Function::nodeReturnType()\n"
                             : "");
    }
}

TEST_F(FunctionTest, MangledNames)
{
    // In the mangled name the return type stands before the arguments, so the first of the three
    // floats is the result.
    Function* f = global(new F(context, "f", body(), 0, F::DeclReturn, "float", F::DeclArgs, "float", "float",
                               F::DeclEnd));
    EXPECT_EQ(f->mangledName(), "f_float_float_float");

    auto* m = new Namespace(context, "m");
    context->globalModule()->addSymbol(m);
    auto* scoped = new F(context, "+=", body(), 0, F::DeclReturn, "int", F::DeclEnd);
    m->addSymbol(scoped);
    // The namespace comes first, and each sign of the operator gets a word of its own: "Plus_" and
    // "EQ_".
    EXPECT_EQ(scoped->mangledName(), "m_Plus_EQ__int");

    Function* lambda = global(new F(context, "__lambda1", body(), F::AttrLambda, F::DeclReturn, "int", F::DeclEnd));
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(lambda));
    // A lambda goes by its address as "%p" prints it, and neither name nor types appear.
    EXPECT_EQ(lambda->mangledName(), address);
}

TEST_F(FunctionTest, OverloadChains)
{
    auto* g = new Namespace(context, "g");
    Function* first = new F(context, "g", body(), 0, F::DeclReturn, "int", F::DeclEnd);
    Function* second = new F(context, "g", body(), 0, F::DeclReturn, "int", F::DeclArgs, "int", F::DeclEnd);
    // The namespace is added first and so heads the chain of symbols named g; the null ends the
    // list.
    context->globalModule()->addSymbols(g, first, nullptr);
    EXPECT_FALSE(first->isFunctionOverloaded()); // a namespace of the name is no overload
    EXPECT_EQ(first->firstFunctionOverload(), first);
    context->globalModule()->addSymbol(second);
    // A symbol added later is chained right after the head.
    EXPECT_TRUE(first->isFunctionOverloaded());
    EXPECT_TRUE(second->isFunctionOverloaded());
    // The chain now runs from the namespace to second and then to first, so the newer function is
    // found before the older one.
    EXPECT_EQ(first->firstFunctionOverload(), second);
    EXPECT_EQ(second->nextFunctionOverload(), first);
    EXPECT_EQ(first->nextFunctionOverload(), nullptr);

    auto* loose = new F(context, "g");
    // A function in no scope is the whole of its own chain.
    EXPECT_EQ(loose->firstFunctionOverload(), loose);
    EXPECT_FALSE(loose->isFunctionOverloaded());
}

TEST_F(FunctionTest, MatchingComparesNamesAndSignatures)
{
    Function* a = global(new F(context, "f", body(), 0, F::DeclReturn, "int", F::DeclArgs, "int", F::DeclEnd));
    // Not added to the module on purpose for the check below, so its types stay mere names.
    Function* b = new F(context, "f", body(), 0, F::DeclReturn, "int", F::DeclArgs, "int", F::DeclEnd);
    Function* c = global(new F(context, "f", body(), 0, F::DeclReturn, "int", F::DeclArgs, "float", F::DeclEnd));
    Function* d = global(new F(context, "d", body(), 0, F::DeclReturn, "int", F::DeclArgs, "int", F::DeclEnd));
    EXPECT_TRUE(a->matches(b)); // resolved against unresolved: by names
    // The same name with another argument type is no match, and neither is another name with the
    // same types, as d shows.
    EXPECT_FALSE(a->matches(c));
    EXPECT_FALSE(a->matches(d));

    auto* shape = new ObjectType(context, "Shape");
    auto* square = new ObjectType(context, "Square");
    context->globalModule()->addSymbols(shape, square, nullptr);
    // The object is written as the first argument, and it is where m1 and m2 differ.
    auto* m1 = global(new MemberFunction(context, "area", body(), 0, F::DeclReturn, "int", F::DeclArgs, "Shape",
                                         "int", F::DeclEnd));
    auto* m2 = global(new MemberFunction(context, "area", body(), 0, F::DeclReturn, "int", F::DeclArgs, "Square",
                                         "int", F::DeclEnd));
    auto* m3 = global(new MemberFunction(context, "area", body(), 0, F::DeclReturn, "int", F::DeclArgs, "Square",
                                         "float", F::DeclEnd));
    EXPECT_TRUE(m1->matches(m2)); // the object is not compared
    // Past the object the arguments count again: int against float.
    EXPECT_FALSE(m1->matches(m3));
    EXPECT_EQ(printed(m1), "area (int; Shape, int) (member)");

    auto* point = new Namespace(context, "Point");
    context->globalModule()->addSymbol(point);
    auto* constructor = new MemberFunction(context, "Point", body(), 0, F::DeclReturn, "int", F::DeclEnd);
    // It becomes a constructor by being in a scope of its own name.
    point->addSymbol(constructor);
    EXPECT_TRUE(constructor->isConstructor());
    EXPECT_FALSE(m1->isConstructor());
}

TEST_F(FunctionTest, DependenciesAndExpandedArgumentTypes)
{
    Function* f = global(new F(context, "f", body(), 0, F::DeclReturn, "float", F::DeclArgs, "int", "float",
                               F::DeclEnd));
    std::vector<const Symbol*> dependencies;
    f->symbolDependancies(dependencies);
    // The return type comes first, then the arguments in order, and a type used twice is listed
    // twice.
    EXPECT_EQ(dependencies, (std::vector<const Symbol*>{floatType, context->intType, floatType}));

    std::vector<const Type*> types;
    // Three types are asked of a function with two arguments, and the place beyond them is filled
    // with null.
    EXPECT_TRUE(f->expandArgTypes(types, 3));
    EXPECT_EQ(types, (std::vector<const Type*>{context->intType, floatType, nullptr}));

    const auto* varargs = dynamic_cast<const Type*>(context->globalModule()->findSymbol(context->internName("?varargs")));
    Function* v = global(new F(context, "v", body(), 0, F::DeclReturn, "int", F::DeclArgs, "float", "?varargs",
                               F::DeclEnd));
    // The vector still holds the earlier answer, which is replaced and not added to.
    EXPECT_TRUE(v->expandArgTypes(types, 4));
    EXPECT_TRUE(v->hasPattern());
    EXPECT_TRUE(v->hasRepeatingPattern());
    // A repeating pattern fills the remaining places: one float and then three times the pattern
    // make four.
    EXPECT_EQ(types, (std::vector<const Type*>{floatType, varargs, varargs, varargs}));

    Function* unresolved = global(new F(context, "u", body(), 0, F::DeclReturn, "nothing", F::DeclEnd));
    // Without resolved types there is nothing to expand, and the answer is false.
    EXPECT_FALSE(unresolved->expandArgTypes(types, 1));
}

} // namespace
