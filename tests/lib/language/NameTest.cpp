// Interned names, the prime ladder, the string hash and symbol tables.
#include "LanguageFixture.h"

#include "core/HashTable.h"
#include "core/SymbolTable.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// A new context for each test means that pool counts and lookups are not affected by names
// interned in another test.
class NameTest : public ::testing::Test
{
  protected:
    TestContext* context = new TestContext;
    ~NameTest() override { delete context; }
};

// The result is the first ladder entry strictly above n: 96 gives 97, but 97 gives 193. At or
// beyond the last entry, 4294967291, the answer is 0, meaning there is no larger size.
TEST(NextPrime, ClimbsTheLadder)
{
    const struct
    {
        unsigned long n, next;
    } cases[] = {{0, 7},        {6, 7},          {7, 13},   {96, 97}, {97, 193}, {4294967290ul, 4294967291ul},
                 {4294967291ul, 0}, {~0ul, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(Qz::nextPrime(c.n), c.next) << c.n;
}

TEST(StringHash, TakesBytesAsSignedValues)
{
    EXPECT_EQ(StringTraits::hash("", 0), 0u);
    EXPECT_EQ(StringTraits::hash("a", 1), 0x61u);
    // Each step shifts the sum left by four bits and adds the next byte: 0x610 + 0x62 = 0x672.
    EXPECT_EQ(StringTraits::hash("ab", 2), (0x61u << 4) + 0x62u);
    // A zero byte takes part.
    EXPECT_NE(StringTraits::hash(std::string("a\0b", 3)), StringTraits::hash(std::string("ab")));
    // 0xC3 counts as -61: the sum differs from the one over unsigned bytes.
    const char high[] = "\xC3\xA9";
    unsigned long unsignedHash = (0xC3ul << 4) + 0xA9ul;
    EXPECT_NE(StringTraits::hash(high, 2), unsignedHash);
    const uint64_t minus61 = uint64_t(-61);
    // As a 64-bit value, -61 is 0xFFFFFFFFFFFFFFC3. Bits 28 to 31 are folded into the low byte,
    // turning C3 into 33, and then cleared, which leaves 0xFFFFFFFF0FFFFF33. The upper half stays
    // set, so the hash does not fit in 32 bits.
    EXPECT_EQ(StringTraits::hash(high, 1), (minus61 ^ 0xF0u) & ~uint64_t(0xF0000000u));
    EXPECT_GT(StringTraits::hash(high, 1), 0xFFFFFFFFul);
}

TEST_F(NameTest, InterningGivesOneNamePerText)
{
    Name a = context->internName("alpha");
    EXPECT_EQ(a, context->internName(std::string("alpha")));
    EXPECT_NE(a, context->internName("alphb"));
    // The empty text is an ordinary interned name and differs from the null Name, so isNull cannot
    // be used to test for empty text.
    Name empty = context->internName("");
    EXPECT_FALSE(empty.isNull());
    EXPECT_EQ(empty.size(), 0u);
    EXPECT_EQ(empty, context->lookupName(""));
    // Embedded zero bytes are part of the text.
    EXPECT_NE(context->internName(std::string_view("x\0y", 3)), context->internName("x"));
}

TEST_F(NameTest, LookupNeverAdds)
{
    // The count is taken first because a null result alone would not show that the lookup left the
    // pool unchanged.
    const unsigned before = context->namePool().count();
    EXPECT_TRUE(context->lookupName("never-seen").isNull());
    EXPECT_EQ(context->namePool().count(), before);
    Name added = context->internName("never-seen");
    EXPECT_EQ(context->lookupName("never-seen"), added);
}

TEST_F(NameTest, PrintsTextAndNoNameForNull)
{
    std::ostringstream out;
    out << context->internName("sin") << "|" << Name();
    EXPECT_EQ(out.str(), "sin|$noname$");
}

TEST_F(NameTest, IncludesTextAtExactPosition)
{
    Name name = context->internName("abcabc");
    // The position may equal the length, where only the empty text matches; at 7 even that fails.
    // "abcd" at 3 fails because just three characters remain.
    const struct
    {
        const char* text;
        size_t pos;
        bool result;
    } cases[] = {{"abc", 0, true}, {"abc", 3, true}, {"abc", 1, false}, {"bc", 4, true}, {"", 6, true},
                 {"", 7, false},   {"c", 7, false},  {"abcd", 3, false}};
    for (const auto& c : cases)
        EXPECT_EQ(name.includes(c.text, c.pos), c.result) << c.text << " at " << c.pos;
    // A null name is compared through its printed form, "$noname$".
    EXPECT_TRUE(Name().includes("$no", 0));
}

TEST_F(NameTest, PoolGrowsAlongTheLadder)
{
    NamePool pool;
    EXPECT_EQ(pool.size(), 7u);
    // Seven names fill seven buckets without growth; the eighth moves the pool to the next ladder
    // size, 13. The lookups at the end show that the names survive the move to new buckets.
    for (int i = 0; i < 7; ++i)
        pool.intern("name" + std::to_string(i));
    EXPECT_EQ(pool.size(), 7u);
    pool.intern("name7");
    EXPECT_EQ(pool.size(), 13u);
    EXPECT_EQ(pool.count(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(pool.lookup("name" + std::to_string(i)).isNull());
}

TEST_F(NameTest, SymbolTableChainsSecondSymbolOfAName)
{
    SymbolTable* table = new SymbolTable;
    std::vector<Symbol*> symbols;
    for (int i = 0; i < 8; ++i)
    {
        symbols.push_back(new Namespace(context, ("s" + std::to_string(i)).c_str()));
        table->add(symbols.back());
    }
    EXPECT_EQ(table->size(), 13u);
    EXPECT_EQ(table->count(), 8u);

    Symbol* second = new Namespace(context, "s3");
    // A second symbol with a known name is chained behind the first. It takes no table entry, so
    // the count stays at 8, find still returns the first one, and exists has to follow the chain.
    table->add(second);
    EXPECT_EQ(table->size(), 13u);
    EXPECT_EQ(table->count(), 8u);
    EXPECT_EQ(table->find(context->internName("s3")), symbols[3]);
    EXPECT_EQ(symbols[3]->nextOverload(), second);
    EXPECT_TRUE(table->exists(second));
    EXPECT_EQ(table->find(context->internName("absent")), nullptr);
    delete table;
}

// Post-order: a symbol's children come before it; other overloads are not visited.
TEST_F(NameTest, RecursiveWalkIsPostOrder)
{
    Symbol* scope = new Namespace(context, "root");
    Symbol* a = new Namespace(context, "A");
    Symbol* b = new Namespace(context, "B");
    scope->addSymbol(a);
    scope->addSymbol(b);
    a->addSymbol(new Namespace(context, "A1"));
    a->addSymbol(new Namespace(context, "A2"));
    // This namespace becomes an overload of the first A, so neither it nor its child may appear in
    // the walk.
    Symbol* secondA = new Namespace(context, "A");
    secondA->addSymbol(new Namespace(context, "hidden"));
    scope->addSymbol(secondA);

    std::vector<std::string> walk;
    for (SymbolTable::RecursiveIterator it(scope->table()); !it.atEnd(); ++it)
        walk.push_back(it.symbol()->name().str());

    // The expected entries are A1, A2, A and B. The assertion stops the test here on any other
    // count, so back and front below are never taken from an empty vector.
    ASSERT_EQ(walk.size(), 4u);
    auto position = [&](const char* n) { return std::find(walk.begin(), walk.end(), n) - walk.begin(); };
    EXPECT_LT(position("A1"), position("A"));
    EXPECT_LT(position("A2"), position("A"));
    // Bucket order decides which of the two comes first, so only their being adjacent is checked.
    EXPECT_EQ(std::abs(position("A1") - position("A2")), 1);
    EXPECT_EQ(std::count(walk.begin(), walk.end(), "A"), 1);
    EXPECT_EQ(std::count(walk.begin(), walk.end(), "hidden"), 0);
    // A's bucket order among the root's entries decides where B lands.
    SymbolTable::Iterator top(scope->table());
    const bool aFirst = top.symbol() == a;
    // A's children are walked directly before A, so B cannot fall between them: it is last if A's
    // bucket comes first, and first otherwise.
    EXPECT_EQ(aFirst ? walk.back() : walk.front(), "B");
}

} // namespace
