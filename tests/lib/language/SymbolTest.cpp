// Scopes, overload chains, load-on-add and qualified lookup.
#include "LanguageFixture.h"

#include "core/SymbolTable.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// A type whose load() declares its members, as every type and module does.
class PointType : public ObjectType
{
  public:
    PointType(TestContext* context) : ObjectType(context, "Point"), m_context(context) {}
    // The tests don't call this themselves: adding the type to a scope does, and its members can
    // be found from then on.
    void load() override
    {
        TreeBuilder builder(m_context);
        auto* length = new Function(m_context, "length");
        length->setReturnType(m_context->intType);
        auto* scale = new Function(m_context, "scale");
        scale->setReturnType(m_context->intType);
        // The trailing null ends the list of symbols.
        addSymbols(length, scale, nullptr);
    }

  private:
    // Kept under its own type because load() needs a TestContext to make the builder.
    TestContext* m_context;
};

class SymbolTest : public ::testing::Test
{
  public:
    // Builds trig.sin, m.a.vec and f.inner below the global module. The last one puts a namespace
    // inside a function, which gives the lookup tests a path whose middle part is not a scope.
    SymbolTest()
    {
        global = context->globalModule();
        math = new Namespace(context, "trig");
        global->addSymbol(math);
        sin = new Function(context, "sin");
        math->addSymbol(sin);
        m = new Namespace(context, "m");
        a = new Namespace(context, "a");
        vec = new Namespace(context, "vec");
        global->addSymbol(m);
        m->addSymbol(a);
        a->addSymbol(vec);
        f = new Function(context, "f");
        global->addSymbol(f);
        f->addSymbol(new Namespace(context, "inner"));
    }
    ~SymbolTest() override { delete context; }

    // The whole dotted path is interned as one name and searched for from the global module. With
    // scopesOnly set, the search does not pass through functions, so f.inner is not found.
    Symbol* lookup(const char* path, bool scopesOnly)
    {
        return global->findSymbolByQualifiedName(context->internName(path), scopesOnly);
    }

    // Created by its initializer, so it already exists when the constructor body makes symbols
    // from it.
    TestContext* context = new TestContext;
    Symbol* global;
    Symbol* math;
    Symbol* sin;
    Symbol* m;
    Symbol* a;
    Symbol* vec;
    Symbol* f;
};

TEST_F(SymbolTest, FullyQualifiedNames)
{
    // The global module's name is empty and adds no prefix, so its members start at their own
    // name: trig, then trig.sin.
    EXPECT_EQ(global->fullyQualifiedName().str(), "");
    EXPECT_EQ(math->fullyQualifiedName().str(), "trig");
    EXPECT_EQ(sin->fullyQualifiedName().str(), "trig.sin");
    EXPECT_EQ(vec->fullyQualifiedName().str(), "m.a.vec");
    // A symbol outside any scope still has its own name but counts as failed to resolve, whereas
    // vec, linked up to the global module, is resolved.
    auto* loose = new Namespace(context, "loose");
    EXPECT_EQ(loose->fullyQualifiedName().str(), "loose");
    EXPECT_EQ(loose->state() & Symbol::ResolveStateMask, Symbol::ResolveFailed);
    EXPECT_TRUE(vec->isResolved());
    EXPECT_EQ(vec->globalModule(), global);
}

TEST_F(SymbolTest, QualifiedLookup)
{
    // A path ending in a dot gives the symbol before the dot, so "m.a." finds a. A null
    // expectation means that nothing is found, whether the first part or a later one is missing.
    const struct
    {
        const char* path;
        bool scopesOnly;
        // A pointer to a member lets a row name a fixture symbol, which is read from the current
        // test object when the row is checked.
        Symbol* SymbolTest::*expected;
    } cases[] = {
        {"trig.sin", false, &SymbolTest::sin}, {"trig.sin", true, &SymbolTest::sin},
        {"trig.", false, &SymbolTest::math},   {"trig", false, &SymbolTest::math},
        {"m.a.vec", true, &SymbolTest::vec},   {"m.a.", true, &SymbolTest::a},
        {"trig.cos", false, nullptr},          {"f.inner", true, nullptr},
        {"nowhere.x", false, nullptr},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lookup(c.path, c.scopesOnly), c.expected ? this->*c.expected : nullptr) << c.path;
    // A function is searched when scopes are not required.
    EXPECT_NE(lookup("f.inner", false), nullptr);
}

TEST_F(SymbolTest, LookupDoesNotInternAnUnknownHead)
{
    EXPECT_EQ(lookup("unheardof.sin", false), nullptr);
    // The helper interned the full path, so only the head on its own can show whether the search
    // added a name.
    EXPECT_TRUE(context->lookupName("unheardof").isNull());
}

// The dot inside the parentheses of a function type name does not split the path.
TEST_F(SymbolTest, BracketedPartsStayWhole)
{
    auto* functionType = new Namespace(context, "(m.a;int)");
    global->addSymbol(functionType);
    auto* member = new Namespace(context, "x");
    functionType->addSymbol(member);
    // Cutting at the first dot would give "(m", which does not exist. Keeping the parentheses
    // whole leaves two parts, "(m.a;int)" and "x".
    EXPECT_EQ(lookup("(m.a;int).x", true), member);
    // Although a symbol with exactly this name is added to the global module, the lookup misses
    // it, because m has no member called "a[2.5]".
    auto* arrayType = new Namespace(context, "m.a[2.5]");
    global->addSymbol(arrayType);
    EXPECT_EQ(lookup("m.a[2.5]", false), nullptr); // split at the first dot: "m" then "a[2.5]"
}

TEST_F(SymbolTest, OverloadChains)
{
    auto* first = new Function(context, "g");
    auto* second = new Function(context, "g");
    auto* third = new Function(context, "g");
    // The first overload stays at the head and each later one goes in right behind it. After first
    // and second, adding third gives the order first, third, second.
    global->addSymbols(first, second, third, nullptr);
    EXPECT_EQ(global->findSymbol(context->internName("g")), first);
    EXPECT_EQ(first->nextOverload(), third);
    EXPECT_EQ(third->nextOverload(), second);
    EXPECT_EQ(second->nextOverload(), nullptr);
    EXPECT_EQ(third->firstOverload(), first);
    // It shares the name but was not added to a scope, so it belongs to no chain and is its own
    // first overload.
    auto* unscoped = new Function(context, "g");
    EXPECT_EQ(unscoped->firstOverload(), unscoped);

    std::vector<Symbol*> found;
    global->findSymbols(context->internName("g"), found);
    // The overloads are collected in chain order, not in the order they were added.
    EXPECT_EQ(found, (std::vector<Symbol*>{first, third, second}));
}

TEST_F(SymbolTest, FindSymbolsWalksDottedPathsAndWholeNames)
{
    std::vector<Symbol*> found;
    global->findSymbols(context->internName("trig.sin"), found);
    EXPECT_EQ(found, std::vector<Symbol*>{sin});

    // A name stored whole, dots included, is found by the retry.
    auto* dotted = new Namespace(context, "x.y");
    vec->addSymbol(dotted);
    // Cleared so that the second search is judged by its own results.
    found.clear();
    vec->findSymbols(context->internName("x.y"), found);
    EXPECT_EQ(found, std::vector<Symbol*>{dotted});

    std::vector<const Symbol*> none;
    // The cast selects the const overload, which collects const pointers. A path whose last part
    // is missing leaves the vector empty.
    static_cast<const Symbol*>(global)->findSymbols(context->internName("trig.tan"), none);
    EXPECT_TRUE(none.empty());
}

TEST_F(SymbolTest, MembersOfATypeAreVisibleRightAfterAdd)
{
    auto* point = new PointType(context);
    global->addSymbol(point);
    EXPECT_NE(point->findSymbol(context->internName("length")), nullptr);
    EXPECT_NE(lookup("Point.scale", true), nullptr);
    EXPECT_TRUE(point->interned());
}

TEST_F(SymbolTest, MangledNamesAndIds)
{
    // Scopes are joined by one underscore, while a dot within a single name becomes two: "a.b" is
    // encoded as "a__b".
    EXPECT_EQ(sin->mangledName(), "trig_sin");
    auto* plus = new Function(context, "+");
    global->addSymbol(plus);
    EXPECT_EQ(plus->mangledName(), "Plus_");
    EXPECT_EQ(vec->mangledName(), "m_a_vec");

    std::ostringstream id;
    // The id is the letter s and the symbol's address in hex without its last digit, so an address
    // of 0x1230 would give s123.
    id << "s" << std::hex << (reinterpret_cast<uintptr_t>(sin) >> 4);
    EXPECT_EQ(sin->mangledId(), id.str());

    // Operator characters are spelled out one by one, so "+=" becomes Plus_ followed by EQ_.
    // Letters, digits, underscores and the accented letter are kept, and a space turns into an
    // underscore.
    const struct
    {
        const char* name;
        const char* encoded;
    } encodings[] = {{"+=", "Plus_EQ_"},           {"float[2]", "floatBSB_2ESB_"}, {"a.b", "a__b"},
                     {"operator[]", "operatorBSB_ESB_"}, {"<=>", "LT_EQ_GT_"},         {"é_x 1", "é_x_1"}};
    for (const auto& e : encodings)
        EXPECT_EQ(context->encodeName(context->internName(e.name)), e.encoded) << e.name;
    // A null name has a fixed encoding of its own and does not fail.
    EXPECT_EQ(context->encodeName(Name()), "Dollar_nonameDollar_");
}

TEST_F(SymbolTest, PrimaryBitFollowsTheArchiveFlag)
{
    context->setArchiving(true);
    auto* primary = new Namespace(context, "p");
    context->setArchiving(false);
    auto* plain = new Namespace(context, "q");
    // The bit is set when a symbol is constructed: p was made while archiving was on and keeps it
    // after the flag is turned off.
    EXPECT_TRUE(primary->state() & Symbol::PrimaryBit);
    EXPECT_FALSE(plain->state() & Symbol::PrimaryBit);
    EXPECT_TRUE(plain->isScope());
}

TEST_F(SymbolTest, OutputIsTheQualifiedName)
{
    std::ostringstream out;
    out << *vec;
    EXPECT_EQ(out.str(), "m.a.vec");
}

} // namespace
