// The float vector types: construction, component-wise arithmetic, cross,
// dot and mag, indexing, printing and the "vector" modifier, as call nodes on
// both thread kinds.

#include "ThreadRunTest.h"

#include "core/TypeModifier.h"
#include "exec/Vector.h"
#include "types/FixedArrayType.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

using V3 = Vector<float, 3>;

// Finds the vector functions by name and argument types, calls them in trees of constant nodes and
// compares what comes back. result() gives the one value of a tree, while onBothThreads() gives an
// outcome for each thread kind, with its error and its count of evaluations. The type members are
// read from the context while the fixture is built, which works because the base class is
// constructed first.
class VectorTypeTest : public ThreadRunTest
{
  protected:
    Node* vec(float x, float y, float z) { return builder.constantOf(v3, V3{{x, y, z}}); }
    Node* real(float v) { return builder.constantOf(f, v); }
    std::vector<float> components(Node* root, int n = 3)
    {
        // The floats are copied out of the cell while the local v still holds them, so n must not
        // exceed the number the cell has room for.
        const Value v = result(root);
        return std::vector<float>(v._Vector, v._Vector + n);
    }
    const Type* v3 = context->vec3fType;
    const Type* f = context->floatType;
    const Type* i = context->intType;
};

TEST_F(VectorTypeTest, ArithmeticIsComponentWise)
{
    ASSERT_NE(v3, nullptr);
    // One float is repeated in all components, so real(2) becomes <2, 2, 2> and the sums are 3, 4
    // and 5.
    EXPECT_EQ(components(builder.callOf("+", {v3, v3}, {vec(1, 2, 3), builder.callOf(v3->name().c_str(), {f}, {real(2)})})),
              (std::vector<float>{3, 4, 5}));
    EXPECT_EQ(components(builder.callOf("*", {v3, v3}, {vec(1, 2, 3), vec(2, 2, 2)})), (std::vector<float>{2, 4, 6}));
    // 0.0f and -0.0f compare equal, so the last component passes with either sign.
    EXPECT_EQ(components(builder.callOf("-", {v3}, {vec(1, -2, 0)})), (std::vector<float>{-1, 2, -0.0f}));
    EXPECT_EQ(components(builder.callOf("cross", {v3, v3}, {vec(1, 0, 0), vec(0, 1, 0)})), (std::vector<float>{0, 0, 1}));
    // Unlike a single float, two floats are not repeated: they fill the first two components and
    // the third becomes 0.
    EXPECT_EQ(components(builder.callOf(v3->name().c_str(), {f, f}, {real(1), real(2)})), (std::vector<float>{1, 2, 0}));
    const Type* v2 = context->vec2fType;
    EXPECT_EQ(result(builder.callOf("mag", {v2}, {builder.constantOf(v2, Vector<float, 2>{{3, 4}})}))._float, 5.0f);
    EXPECT_EQ(result(builder.callOf("dot", {v3, v3}, {vec(1, 2, 3), vec(4, 5, 6)}))._float, 32.0f);
    const Type* v4 = context->vec4fType;
    // Four-component vectors are crossed by their first three: x is 1 * 1 - 0 * 0 = 1. The 7 and 9
    // play no part, and the fourth component of the result is 0.
    const Value crossed = result(builder.callOf("cross", {v4, v4}, {builder.constantOf(v4, Vector<float, 4>{{0, 1, 0, 7}}),
                                                                   builder.constantOf(v4, Vector<float, 4>{{0, 0, 1, 9}})}));
    EXPECT_EQ(std::vector<float>(crossed._Vector, crossed._Vector + 4), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(TreeBuilder::overload(context->globalModule(), "cross", {v2, v2}), nullptr);
    // A NaN component makes == false, also for one vector compared with itself.
    EXPECT_FALSE(result(builder.callOf("==", {v3, v3}, {vec(NAN, 0, 0), vec(NAN, 0, 0)}))._bool);
    // The same node stands on both sides, so a shortcut that compares addresses or raw bytes would
    // wrongly give true.
    Node* withNaN = vec(0, NAN, 0);
    EXPECT_FALSE(result(builder.callOf("==", {v3, v3}, {withNaN, withNaN}))._bool);
}

TEST_F(VectorTypeTest, IndexingChecksTheIndexFirst)
{
    // The index operator is looked up in the vector type itself, not in the global module.
    const Function* index = TreeBuilder::overload(v3, "[]", {v3, i});
    ASSERT_NE(index, nullptr);
    EXPECT_EQ(result(builder.call(index, {vec(7, 8, 9), builder.constant(2)}))._float, 9.0f);
    // Valid indexes are 0 to 2, so these are the nearest ones outside at either end.
    for (int outside : {3, -1})
    {
        const std::vector<Outcome> outcomes =
            onBothThreads(builder.call(index, {builder.call(count, {vec(1, 2, 3)}), builder.constant(outside)}));
        for (const Outcome& o : outcomes)
        {
            EXPECT_EQ(o.error, "out of range");
            // count() wraps the vector, so a count of 0 shows that the index was refused before
            // the vector was evaluated.
            EXPECT_EQ(o.counted, 0);
        }
    }
}

TEST_F(VectorTypeTest, PrintingAndTheModifier)
{
    std::ostringstream out;
    context->setOutput(out);
    const Type* v2 = context->vec2fType;
    onBothThreads(builder.callOf("print", {v2}, {builder.constantOf(v2, Vector<float, 2>{{0.5f, 2}})}));
    // The output goes back to std::cout before the checks, because out is local and the context
    // must not keep a stream that is about to be destroyed.
    context->setOutput(std::cout);
    EXPECT_EQ(out.str(), "PRINT: <0.5, 2>\nPRINT: <0.5, 2>\n");
    auto* vector = static_cast<TypeModifier*>(context->globalModule()->findSymbol(context->lookupName("vector")));
    ASSERT_NE(vector, nullptr);
    // Three floats give the very type object v3, not an equal one. An int element type or a length
    // of 5 gives null.
    EXPECT_EQ(vector->transform(context->float3ArrayType, context), v3);
    EXPECT_EQ(vector->transform(context->arrayType(context->intType, 1, 4), context), nullptr);
    EXPECT_EQ(vector->transform(context->arrayType(f, 1, 5), context), nullptr);
    const Value text = onBothThreads(builder.callOf("string", {v3}, {vec(1, 2.5f, 3)}))[0].whole;
    EXPECT_STREQ(static_cast<StringType::String*>(text._Pointer)->text, "<1, 2.5, 3>");
    const Value formatted =
        onBothThreads(builder.callOf("%", {context->stringType, v3},
                                     {builder.object(context->stringType, context->stringType->allocate("v=%s")),
                                      vec(1, 2.5f, 3)}))[0]
            .whole;
    EXPECT_STREQ(static_cast<StringType::String*>(formatted._Pointer)->text, "v=<1, 2.5, 3>");
    // The vector type's name contains a space, so it is put in parentheses before the brackets. A
    // size of 0 prints as empty brackets.
    EXPECT_EQ(context->arrayType(v3, 1, 0)->name().str(), "(vector float[3])[]");
    EXPECT_EQ(context->arrayType(v3, 1, 2)->name().str(), "(vector float[3])[2]");
}

} // namespace

} // namespace QzTest
