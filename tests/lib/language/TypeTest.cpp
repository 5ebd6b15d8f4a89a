// Types, their matching rules and the type patterns.
#include "LanguageFixture.h"

#include "core/ReferenceType.h"
#include "core/TypePattern.h"

#include <ZolTest/CapturedOutput.h>
#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

// Checks how types match arguments, how repeating patterns reuse earlier parameters, and what
// types print or do by default. Each test gets a fresh context from the fixture and adds the types
// and patterns it needs. The scoring helper replays the walk over arguments and parameters,
// letting a pattern move both indexes, so that the tests can compare the resulting list of names.
// Reports written to standard error are captured and compared as text.
class TypeTest : public ::testing::Test
{
  protected:
    ~TypeTest() override { delete context; }

    // The parameter each argument is scored against, for declared parameters
    // and k arguments, walking with the patterns' argumentAdjust.
    std::vector<std::string> scoring(const std::vector<const Type*>& params, int k)
    {
        // There is no bounds check on p, so unless a pattern moves the indexes, k must not exceed
        // the number of parameters.
        std::vector<std::string> walk;
        int p = 0;
        for (int a = 0; a < k; ++a, ++p)
        {
            const Type* param = params[size_t(p)];
            walk.push_back(param->name().str());
            if (const auto* pattern = dynamic_cast<const TypePattern*>(param))
            {
                // A pattern is not itself the parameter scored against, so its name is taken off
                // again. argumentAdjust changes a and p in place, and the loop's increments then
                // apply to the adjusted values.
                walk.pop_back();
                pattern->argumentAdjust(a, p);
            }
        }
        return walk;
    }

    TestContext* context = new TestContext;
};

TEST_F(TypeTest, NewTypeFlags)
{
    ObjectType plain(context, "plain");
    // The flags are compared as a whole, so one flag more or less on int fails here.
    EXPECT_EQ(context->intType->typeFlags(), 0x610 | Type::AtomicFlag);
    EXPECT_TRUE(context->intType->state() & Symbol::ScopeBit);
    EXPECT_TRUE(context->intType->state() & Symbol::DataBit);
    EXPECT_EQ(context->intType->objectSize(), 4u);
    EXPECT_EQ(plain.objectSize(), 0u);
}

TEST_F(TypeTest, BaseMatchingRule)
{
    // This is a second int type with the same class and name as the context's. It must not match,
    // because the rule goes by identity.
    auto* other = new IntType(context);
    const Type* object = context->objectType;
    const Type* nil = context->nilType;
    // Nil is accepted for object but not for int. Note that object does not match itself under
    // this rule, while int does.
    const struct
    {
        const Type* param;
        const Type* arg;
        bool match;
    } cases[] = {
        {context->intType, context->intType, true}, {context->intType, other, false},
        {context->intType, nil, false},             {object, nil, true},
        {object, object, false},                    {object, context->intType, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.param->match(c.arg), c.match) << c.param->name() << " <- " << c.arg->name();
}

TEST_F(TypeTest, PatternRules)
{
    auto* any = new MatchAnyThing(context, "?");
    auto* anyType = new MatchAnyType(context, "?type");
    auto* varargs = new VarArg(context, "?varargs");
    auto* nonPrimitive = new MatchNonPrimitiveOrNil(context, "?non_primitive_or_nil");
    auto* reference = new MatchAnyReference(context, "?reference");
    auto* ref = new ReferenceType(context, "object&", context->objectType);
    const Type* i = context->intType;
    // A null argument type is accepted by `any` and `varargs` but refused by `anyType`, which also
    // refuses another pattern as its argument.
    const struct
    {
        const Type* pattern;
        const Type* arg;
        bool match;
    } cases[] = {
        {any, i, true},           {any, varargs, true},       {any, nullptr, true},       {anyType, i, true},
        {anyType, any, false},    {anyType, nullptr, false},  {varargs, nullptr, true},   {nonPrimitive, i, false},
        {nonPrimitive, context->nilType, true}, {reference, ref, true}, {reference, context->objectType, false},
    };
    // The argument may be null in this table, so the message must test it before asking for a
    // name.
    for (const auto& c : cases)
        EXPECT_EQ(c.pattern->match(c.arg), c.match)
            << c.pattern->name() << " <- " << (c.arg ? c.arg->name().str() : std::string("null"));
    EXPECT_TRUE(varargs->repeating());
    EXPECT_FALSE(any->repeating());
}

TEST_F(TypeTest, RepeatingPatternsRescoreEarlierParameters)
{
    auto* t = new IntType(context);
    auto* oneOrMore = new OneRepeatedArg(context, "?+");
    // At a=1, p=1 the pattern steps back so that the increments land on a=1, p=0, and argument 1
    // is scored against int again. The same happens for arguments 2 and 3, which gives four
    // entries.
    EXPECT_EQ(scoring({t, oneOrMore}, 4), (std::vector<std::string>{"int", "int", "int", "int"}));

    auto* a = new ObjectType(context, "A");
    auto* b = new ObjectType(context, "B");
    auto* pairs = new TwoRepeatedArg(context, "??+");
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    // The pattern at p=2 sends the walk back to p=0 with the argument unchanged: arguments 2 and 3
    // meet A and B, then argument 4 meets A. An odd count is thus accepted without a message.
    EXPECT_EQ(scoring({a, b, pairs}, 5), (std::vector<std::string>{"A", "B", "A", "B", "A"}));
    EXPECT_EQ(errors.text(), "");

    auto* varargs = new VarArg(context, "?varargs");
    // Arguments covered by a plain VarArg add no entry, so just the A for argument 0 remains.
    EXPECT_EQ(scoring({a, varargs}, 4), (std::vector<std::string>{"A"}));

    // With argument index 1 a single argument comes before the pattern, one too few for a pair, so
    // the adjustment reports an error.
    int argIndex = 1, paramIndex = 1;
    ZolTest::CapturedOutput errors2(ZolTest::CapturedOutput::StandardError);
    pairs->argumentAdjust(argIndex, paramIndex);
    EXPECT_EQ(errors2.text(),
              "TwoRepeatedArg::argumentAdjust(): requires two preceding arguments.\n");
}

TEST_F(TypeTest, PrintingFallbacksAndPatterns)
{
    auto* pattern = new MatchAnyType(context, "?type");
    context->globalModule()->addSymbol(pattern);
    std::ostringstream out;
    out << *pattern;
    EXPECT_EQ(out.str(), "?type (pseudo-type)");

    // The stream is shared by the checks below, so its text is emptied before each one.
    out.str("");
    Value v;
    pattern->outputValue(out, v);
    EXPECT_EQ(out.str(), "\"?type\" is a type pattern");

    out.str("");
    context->objectType->outputValue(out, v, false);
    EXPECT_EQ(out.str(), "(type does not implement Type::outputValue() for Value)");
    out.str("");
    // The cast selects the overload that takes an address, which has a fallback text different
    // from the one for a Value.
    context->objectType->outputValue(out, static_cast<void*>(&v), false);
    EXPECT_EQ(out.str(), "(type does not implement Type::outputValueRecursive())");

    // A constant node prints as its type, " = " and the value.
    TreeBuilder builder(context);
    out.str("");
    context->intType->outputNode(out, builder.constant(42));
    EXPECT_EQ(out.str(), "int = 42");
}

TEST_F(TypeTest, DeleteObjectOnlyReports)
{
    // typeDelete writes a report and leaves the object in place, which is why its address and type
    // can still be read afterwards.
    Object* object = context->objectType->newObject();
    ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
    object->typeDelete();
    std::ostringstream expected;
    expected << "Type::deleteObject -- " << static_cast<void*>(object) << " test_object\n";
    EXPECT_EQ(errors.text(), expected.str());
    EXPECT_EQ(object->type, context->objectType);
}

TEST_F(TypeTest, PrimitiveInstancesAreRawBytes)
{
    int32_t storage = 7, copy = 0;
    // The source comes first and the destination second. A swap would leave copy at 0.
    context->intType->copyInstance(&storage, &copy);
    EXPECT_EQ(copy, 7);
    context->intType->constructInstance(&copy);
    EXPECT_EQ(copy, 0);
}

TEST_F(TypeTest, PatternCallsHaveTheUnresolvedType)
{
    auto* pattern = new MatchAnyThing(context, "?");
    // A pattern stands for no concrete type, so a call returning it stays unresolved, whereas int
    // simply answers with itself.
    EXPECT_EQ(pattern->nodeReturnType(nullptr), context->unresolvedType());
    EXPECT_EQ(context->intType->nodeReturnType(nullptr), context->intType);
}

} // namespace
