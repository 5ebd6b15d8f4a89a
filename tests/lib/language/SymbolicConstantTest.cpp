// Symbolic constants, aliases, reference types and type modifiers: names
// resolved on use, and what each prints.
#include "LanguageFixture.h"

#include "core/Alias.h"
#include "core/ReferenceType.h"
#include "core/SymbolicConstant.h"
#include "core/TypeModifier.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// Creates symbols that refer to others by name and checks them before and after the target exists.
// The late resolution tests add the referring symbol, see null and an unresolved mark, add the
// target and then ask again. Other tests cover symbols given their target directly, the link
// between a type and its reference type, and a modifier that changes nothing.
class SymbolicConstantTest : public ::testing::Test
{
  protected:
    ~SymbolicConstantTest() override { delete context; }

    // Hands the symbol back with its own type, so a test can create it, add it and keep it in one
    // expression.
    template <typename S>
    S* global(S* symbol)
    {
        context->globalModule()->addSymbol(symbol);
        return symbol;
    }

    // Calls output directly because streaming a symbol gives its qualified name, while these tests
    // need the text of the whole definition.
    static std::string printed(const Symbol* symbol)
    {
        std::ostringstream out;
        symbol->output(out);
        return out.str();
    }

    // Only the int member is set, so the value must be paired with a type that is represented as
    // an int.
    static Value intValue(int v)
    {
        Value value;
        value._int = v;
        return value;
    }

    TestContext* context = new TestContext;
};

TEST_F(SymbolicConstantTest, AConstantsTypeResolvesOnFirstUseOnceItExists)
{
    auto* k = global(new SymbolicConstant(context, "k", "meters", intValue(5)));
    EXPECT_EQ(k->type(), nullptr);
    EXPECT_EQ(k->nodeReturnType(nullptr), nullptr);
    EXPECT_EQ(k->type(), nullptr); // tried again, still nothing
    // While the type is unknown, its name is printed as it was given and the value 5 is left out.
    EXPECT_EQ(printed(k), "k = meters (*unresolved*)");

    global(new NativeType<int32_t>(context, "meters", IntRep::_rep));
    // Nothing tells the constant that meters now exists. Asking again repeats the lookup, so an
    // earlier failure must not be kept as the final answer.
    const Type* found = k->type();
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->name().str(), "meters");
    EXPECT_EQ(k->nodeReturnType(nullptr), found);
    EXPECT_TRUE(k->isResolved());
}

TEST_F(SymbolicConstantTest, AConstantPrintsItsNameTypeAndValue)
{
    auto* m = global(new Namespace(context, "m"));
    // The type is passed as a pointer and not as a name, so there is nothing to look up later.
    auto* k = new SymbolicConstant(context, "k", context->intType, intValue(5));
    m->addSymbol(k);
    EXPECT_EQ(k->type(), context->intType);
    EXPECT_EQ(printed(k), "m.k = int 5");
    std::ostringstream out;
    // The constant's text does not depend on a node, so null is accepted and gives the same
    // output.
    k->outputNode(out, nullptr);
    EXPECT_EQ(out.str(), "m.k = int 5");
}

TEST_F(SymbolicConstantTest, AnAliasResolvesOnceItsTargetExists)
{
    auto* a = global(new Alias(context, "a", "geometry.Shape"));
    EXPECT_EQ(a->alias(), nullptr);
    // The const overload is checked as well, and it too must give null while the target is
    // missing.
    EXPECT_EQ(static_cast<const Alias*>(a)->alias(), nullptr);
    EXPECT_EQ(printed(a), "a -> geometry.Shape (*unresolved*)");
    std::vector<const Symbol*> dependencies;
    a->symbolDependancies(dependencies);
    // An unresolved alias adds no dependency. Once it has resolved, the same call adds the target.
    EXPECT_TRUE(dependencies.empty());

    auto* geometry = global(new Namespace(context, "geometry"));
    auto* shape = new ObjectType(context, "Shape");
    // The alias needs both parts of its path, so it can resolve only after Shape has been put into
    // geometry.
    geometry->addSymbol(shape);
    EXPECT_EQ(a->alias(), shape);
    EXPECT_EQ(a->nodeReturnType(nullptr), nullptr); // no value of its own
    EXPECT_EQ(printed(a), "a -> geometry.Shape");
    a->symbolDependancies(dependencies);
    EXPECT_EQ(dependencies, (std::vector<const Symbol*>{shape}));

    auto* b = global(new Alias(context, "b", shape));
    EXPECT_EQ(b->alias(), shape);
    // set replaces the current target at once, and the alias stays resolved.
    b->set(context->intType);
    EXPECT_EQ(b->alias(), context->intType);
    EXPECT_TRUE(b->isResolved());
}

TEST_F(SymbolicConstantTest, AnAliasThroughAFunctionNeverResolves)
{
    ParameterVariable* params[] = {new ParameterVariable(context, "x", context->intType, 0)};
    global(new Function(context, "f", context->intType, 1, params, static_cast<Node*>(nullptr), 0));
    // Shows that f.x can be found when functions are searched, so the null results below come from
    // how an alias looks up its path and not from a missing symbol.
    ASSERT_NE(context->globalModule()->findSymbolByQualifiedName(context->internName("f.x"), false), nullptr);
    auto* a = global(new Alias(context, "a", "f.x"));
    EXPECT_EQ(a->alias(), nullptr);
    // Asked a second time because an unresolved alias tries again on each use, and the retry must
    // fail too.
    EXPECT_EQ(a->alias(), nullptr);
    EXPECT_FALSE(a->isResolved());
}

TEST_F(SymbolicConstantTest, AReferenceTypeMatchesOnlyItself)
{
    auto* floatType = global(new NativeType<float>(context, "real", FloatRep::_rep));
    auto* first = global(new ReferenceType(context, "real&", floatType));
    // Constructing the reference type is what links it to its base type. The second one below is
    // not added to any scope and still takes over the link.
    EXPECT_EQ(floatType->referenceType(), first);
    EXPECT_TRUE(first->isReferenceType());
    EXPECT_EQ(first->dereferencedType(), floatType);
    auto* second = new ReferenceType(context, "real&", floatType);
    EXPECT_EQ(floatType->referenceType(), second); // the later one replaces it
    Bindings bindings;
    EXPECT_EQ(first->match(first, bindings), 1);
    // Both have the same name and the same base type, but only the identical type object matches.
    EXPECT_EQ(first->match(second, bindings), 0);
    EXPECT_EQ(first->match(floatType, bindings), 0);
    EXPECT_TRUE(bindings.empty());
}

TEST_F(SymbolicConstantTest, TheBaseModifierKeepsTheType)
{
    auto* m = global(new Namespace(context, "m"));
    auto* modifier = new TypeModifier(context, "plain");
    m->addSymbol(modifier);
    EXPECT_EQ(modifier->transform(context->intType, context), context->intType);
    // Null is handed back like any other type, so the modifier never looks into its argument.
    EXPECT_EQ(modifier->transform(nullptr, context), nullptr);
    EXPECT_EQ(printed(modifier), "m.plain");
    std::ostringstream out;
    modifier->outputNode(out, nullptr);
    EXPECT_EQ(out.str(), "m.plain");
}

} // namespace
