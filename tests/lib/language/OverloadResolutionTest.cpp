// Overload resolution: scores, implicit conversions, class and interface
// casts, commutative swap, optional and repeating arguments, the ranking print.
#include "LanguageFixture.h"

#include "core/Class.h"
#include "core/Interface.h"
#include "core/TypePattern.h"
#include "types/StringType.h"

#include <ZolTest/CapturedOutput.h>

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// Body shared by the functions the tests declare. The tests compare which Function is chosen and
// how it scores, and none of them reads the 7.
int seven(const Node&, Thread&) { return 7; }

// A type variable as the compiler's will be: it binds the first type it
// matches and then matches only that one. Its own address keys the bindings.
class TypeVariableStandIn : public ObjectType
{
  public:
    TypeVariableStandIn(Context* context, const char* name) : ObjectType(context, name)
    {
        setTypeFlags(TypeVariableFlag);
    }
    using Type::match;
    // Returns 1 for a match and 0 for none. With an empty map, matching float binds this variable
    // to float and gives 1; int then gives 0, float gives 1 again, and the failed attempt leaves
    // the binding as it was.
    int match(const Type* t, Bindings& bindings) const override
    {
        // operator[] adds a null entry the first time this variable is seen. The reference writes
        // through to the caller's map, and that is how a binding gets back to whoever called the
        // matcher.
        const Type*& bound = bindings[key()];
        if (!bound) bound = t;
        return bound == t ? 1 : 0;
    }
    // The object is not a TypeVariable, so the pointer is good for lookup and comparison alone and
    // must not be dereferenced.
    const TypeVariable* key() const { return reinterpret_cast<const TypeVariable*>(this); }
};

// Each test gets a fresh context with a small fixed world: an int that converts to float without
// loss and to narrow16 with loss, Square derived from Shape, an unrelated Other, and the interface
// Measurable. Tests make candidates with declare() or withOptional() and hand them to
// matchFunction() as an explicit list, so the order of candidates is the test's own and does not
// depend on symbol lookup. scored() then scores a single candidate to show why it won or lost.
class OverloadResolutionTest : public ::testing::Test
{
  protected:
    OverloadResolutionTest()
    {
        floatType = context->floatType;
        // The cast declared below takes the same name as this type, just as the int to float
        // conversion is called "float". A conversion is looked up through the type it leads to, so
        // the two names have to agree.
        halfType = addType(new NativeType<int16_t>(context, "narrow16", ShortRep::_rep));
        stringType = context->stringType;
        vectorType = addType(new NativeType<Vector<float, 3>>(context, "vector", Vector3FloatRep::_rep));
        // int to float loses nothing (the context's float declares it), int to narrow16 does.
        declare("narrow16", halfType, {context->intType}, Function::AttrCast | Function::AttrLossy);
        shape = builder.declareClass("Shape", nullptr);
        square = builder.declareClass("Square", shape);
        other = builder.declareClass("Other", nullptr);
        // The interface declares no methods, yet Square is still expected to reach it through the
        // dynamic cast function.
        measurable = new Interface(context, "Measurable");
        context->globalModule()->addSymbol(measurable);
    }
    // The body runs before the members are destroyed, so the builder briefly outlives the context
    // it was made from.
    ~OverloadResolutionTest() override { delete context; }

    // Enters the type in the global module and hands back the same pointer with its concrete type,
    // so that a declaration and its registration fit in one expression.
    template <typename T>
    T* addType(T* type)
    {
        context->globalModule()->addSymbol(type);
        return type;
    }

    // Calls with the same name add overloads. The default attributes make a plain function: no
    // cast, not lossy, not commutative.
    Function* declare(const char* name, const Type* result, std::vector<const Type*> args, unsigned attributes = 0)
    {
        return builder.native(name, nodeFunc<int>(seven), result, args, attributes);
    }

    // name(first, optional) of up to maxArgs arguments, returning a first.
    Function* withOptional(const char* name, const char* first, const char* optional, intptr_t maxArgs)
    {
        // Each Decl tag labels the values behind it, and DeclEnd closes the list. With "int",
        // "int" and a maximum of 2 the function takes one or two ints; with "string", "?varargs"
        // and 0xffff it takes a string and a long run of further arguments.
        auto* f = new Function(context, name, nodeFunc<int>(seven), 0, Function::DeclReturn, first,
                               Function::DeclArgs, first, Function::DeclOptional, optional, Function::DeclMaxArgs,
                               maxArgs, Function::DeclEnd);
        context->globalModule()->addSymbol(f);
        return f;
    }

    // The scores and total of one candidate; -1 for a rejected one.
    std::pair<std::vector<int>, int> scored(const Function* f, const std::vector<const Type*>& args)
    {
        std::vector<int> scores;
        Bindings bindings;
        // An exact match totals 0, so -1 cannot be confused with the total of an accepted
        // candidate.
        if (!context->scoreArgs(scores, bindings, f, args)) return {{}, -1};
        // The total is more than the plain sum once a score is not zero: the table below expects
        // {1} to total 2, {2} to total 3 and {0, 4} to total 5, while all zeros stay 0.
        return {scores, Context::ScoredFunction(f, scores, bindings).totalScore};
    }

    // Must stand before the builder, as members are initialized in the order of declaration and
    // the builder takes this pointer.
    TestContext* context = new TestContext;
    TreeBuilder builder{context};
    const Type* floatType;
    const Type* halfType;
    const Type* stringType;
    const Type* vectorType;
    Class* shape;
    Class* square;
    Class* other;
    Interface* measurable;
};

TEST_F(OverloadResolutionTest, TheLowestTotalWinsAndSaysHowItMatched)
{
    const Type* i = context->intType;
    Function* ofInt = declare("f", i, {i});
    Function* ofFloat = declare("f", i, {floatType});
    Function* ofHalf = declare("f", i, {halfType});
    Function* alsoFloat = declare("g", i, {floatType});
    // The two scale functions have the same signature and differ in AttrCommutative alone, so the
    // pair of cases using them shows that the attribute is what permits the swap.
    Function* scale = declare("scale", vectorType, {vectorType, floatType}, Function::AttrCommutative);
    Function* scaleOnly = declare("scale", vectorType, {vectorType, floatType});
    Function* optional = withOptional("opt", "int", "int", 2);
    Function* format = withOptional("format", "string", "?varargs", 0xffff);
    Function* two = declare("two", i, {i, i});
    Function* ofShape = declare("s", i, {shape});
    Function* ofSquare = declare("s", i, {square});
    Function* ofMeasurable = declare("m", i, {measurable});

    using M = Context;
    // One row per rule. The scores and total belong to the winner, or to the first candidate where
    // no winner is expected. There is one score per parameter, not per argument: format called
    // with four arguments has the two scores {0, 4}.
    const struct
    {
        const char* what;
        std::vector<const Function*> candidates;
        std::vector<const Type*> args;
        const Function* winner;
        Context::MatchType kind;
        std::vector<int> scores;
        int total;
    } cases[] = {
        {"exact over conversion", {ofFloat, ofInt}, {i}, ofInt, M::ExactMatch, {0}, 0},
        {"lossless conversion", {ofFloat}, {i}, ofFloat, M::CastMatch, {1}, 2},
        {"lossy conversion", {ofHalf}, {i}, ofHalf, M::CastMatch, {2}, 3},
        {"lossless before lossy", {ofHalf, ofFloat}, {i}, ofFloat, M::CastMatch, {1}, 2},
        {"equal totals: the first listed", {ofFloat, alsoFloat}, {i}, ofFloat, M::CastMatch, {1}, 2},
        {"equal totals: the first listed, reversed", {alsoFloat, ofFloat}, {i}, alsoFloat, M::CastMatch, {1}, 2},
        {"commutative, swapped", {scale}, {floatType, vectorType}, scale, M::CommutativeMatch, {0, 0}, 0},
        {"not commutative", {scaleOnly}, {floatType, vectorType}, nullptr, M::ExactMatch, {}, -1},
        {"optional left out", {optional}, {i}, optional, M::ArgumentCountMatch, {0, 0}, 0},
        {"optional given", {optional}, {i, i}, optional, M::ExactMatch, {0, 0}, 0},
        {"repeating pattern", {format}, {stringType, i, floatType, i}, format, M::ArgumentCountMatch, {0, 4}, 5},
        {"too few arguments are never scored", {two}, {i}, nullptr, M::ExactMatch, {0, 0}, 0},
        {"too many arguments are never scored", {two}, {i, i, i}, nullptr, M::ExactMatch, {0, 0}, 0},
        {"unrelated class", {ofShape}, {other}, nullptr, M::ExactMatch, {}, -1},
        {"base class", {ofShape}, {square}, ofShape, M::CastMatch, {1}, 2},
        {"derived class through the dynamic cast", {ofSquare}, {shape}, ofSquare, M::CastMatch, {1}, 2},
        {"interface through the dynamic cast", {ofMeasurable}, {square}, ofMeasurable, M::CastMatch, {1}, 2},
        {"no candidates", {}, {i}, nullptr, M::ExactMatch, {}, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Bindings bindings;
        // Rows without a winner expect ExactMatch because that is the starting value, not because
        // something matched exactly.
        Context::MatchType kind = M::ExactMatch;
        EXPECT_EQ(context->matchFunction(c.candidates, c.args, bindings, kind), c.winner);
        EXPECT_EQ(kind, c.kind);
        // No candidate in the table has a type variable, so nothing may be bound.
        EXPECT_TRUE(bindings.empty());
        if (c.candidates.empty()) continue;
        // For two(int, int) called with one or three ints the scores are {0, 0} and the total 0,
        // though matchFunction() finds no winner. The argument count is therefore checked outside
        // the scoring, and a caller of scoreArgs() has to check it itself.
        const Function* scoredOne = c.winner ? c.winner : c.candidates[0];
        // A commutative winner is scored with its arguments swapped.
        std::vector<const Type*> args = c.args;
        // {float, vector} becomes {vector, float}, which fits scale exactly and gives {0, 0}.
        // Unswapped, the pair would be rejected, as the "not commutative" row shows.
        if (c.kind == M::CommutativeMatch) std::swap(args.front(), args.back());
        EXPECT_EQ(scored(scoredOne, args), std::make_pair(c.scores, c.total));
    }
    // The kind stays as the caller set it when nothing matches.
    Bindings bindings;
    // A start value other than the one used in the table, so that an untouched kind can be told
    // from one reset to ExactMatch.
    Context::MatchType kind = M::CommutativeMatch;
    EXPECT_EQ(context->matchFunction({ofShape}, {other}, bindings, kind), nullptr);
    EXPECT_EQ(kind, M::CommutativeMatch);
}

// A pattern that repeats two parameters where only one stands before it would
// move the walk before the first parameter: the candidate is rejected.
TEST_F(OverloadResolutionTest, AMisplacedRepeatingPatternRejectsItsCandidate)
{
    Function* pairs = withOptional("pairs", "int", "??+", 0xffff);
    const Type* i = context->intType;
    Bindings bindings;
    Context::MatchType kind = Context::ExactMatch;
    // Has to exist before the match, since the report goes to standard error while matchFunction()
    // runs.
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    EXPECT_EQ(context->matchFunction({pairs}, {i, i, i}, bindings, kind), nullptr);
    EXPECT_EQ(errors.text(), "TwoRepeatedArg::argumentAdjust(): requires two preceding arguments.\n");
}

TEST_F(OverloadResolutionTest, ConversionsAreFoundThroughTheTargetType)
{
    const Function* toFloat = context->findCast(context->intType, floatType);
    ASSERT_NE(toFloat, nullptr);
    EXPECT_EQ(toFloat->name().str(), "float");
    EXPECT_FALSE(toFloat->isLossy());
    EXPECT_TRUE(context->findCast(context->intType, halfType)->isLossy());
    EXPECT_TRUE(context->findCast(floatType, context->intType)->isLossy());
    EXPECT_EQ(context->findCast(stringType, context->intType), nullptr);
    // Up and down the class hierarchy give the same function. The relation between the classes is
    // what counts: Shape to Other, which are unrelated, finds nothing.
    EXPECT_EQ(context->findCast(shape, square), context->dynamicCastFunction());
    EXPECT_EQ(context->findCast(square, shape), context->dynamicCastFunction());
    EXPECT_EQ(context->findCast(square, measurable), context->dynamicCastFunction());
    EXPECT_EQ(context->findCast(shape, other), nullptr);
    // The interface cast works in one direction: Square converts to Measurable, but Measurable
    // does not convert back.
    EXPECT_EQ(context->findCast(measurable, square), nullptr);
}

TEST_F(OverloadResolutionTest, GenericWinnersHandTheirBindingsBack)
{
    auto* t = addType(new TypeVariableStandIn(context, "T"));
    ParameterVariable* params[] = {new ParameterVariable(context, "x", t, 0)};
    // The typed null selects the constructor that takes a body node. The function can stay without
    // a body because it is matched and not called.
    auto* identity = new Function(context, "identity", t, 1, params, static_cast<Node*>(nullptr), 0);
    context->globalModule()->addSymbol(identity);
    ASSERT_TRUE(identity->isPolymorphic());

    Bindings bindings;
    Context::MatchType kind = Context::ExactMatch;
    EXPECT_EQ(context->matchFunction({identity}, {floatType}, bindings, kind), identity);
    EXPECT_EQ(kind, Context::PolymorphicMatch);
    // Exactly one entry, T bound to float. The caller needs it to know which concrete types the
    // generic winner was matched with.
    EXPECT_EQ(bindings, (Bindings{{t->key(), floatType}}));
}

TEST_F(OverloadResolutionTest, DebugMatchingPrintsTheRankingWinnerFirst)
{
    Function* ofFloat = declare("f", context->intType, {floatType});
    Function* ofInt = declare("f", context->intType, {context->intType});
    Function* scale = declare("scale", vectorType, {vectorType, floatType}, Function::AttrCommutative);
    std::ostringstream out;
    context->setOutput(out);
    Bindings bindings;
    Context::MatchType kind = Context::ExactMatch;
    // The float overload is listed first on purpose: the print expected below starts with the int
    // overload, so the order must come from the totals 0 and 2 and not from the list.
    context->matchFunction({ofFloat, ofInt}, {context->intType}, bindings, kind);
    EXPECT_EQ(out.str(), ""); // only while the switch is on

    context->setDebugMatching(true);
    context->matchFunction({ofFloat, ofInt}, {context->intType}, bindings, kind);
    context->matchFunction({scale}, {floatType, vectorType}, bindings, kind);
    // Each candidate shows its return type and parameters, then its total and the scores behind
    // it. For the swapped call the brackets give the argument used for each parameter: [ 1 0 ]
    // means that vector, argument 1, went to the first parameter and float, argument 0, to the
    // second.
    EXPECT_EQ(out.str(), ">>> QZ: Choices in order for f (int)\n"
                         ">>> Qz:    f (int; int)\n"
                         ">>> Qz:      0 = ( 0 )\n"
                         ">>> Qz:    f (int; float)\n"
                         ">>> Qz:      2 = ( 1 )\n"
                         ">>> QZ: Choices in order for scale (float, vector)\n"
                         ">>> Qz:    scale (vector; vector, float)\n"
                         ">>> Qz:      0 = ( 0 0 )   [ 1 0 ]\n");
}

} // namespace
