// The native module "algebra" loaded as scripts load it, from algebra.so on
// the module path: its products, inverses and transpose checked against a
// python3 reference, and its refusal of arrays that are not square float
// matrices, on both thread kinds.

#include "PythonLines.h"
#include "ThreadRunTest.h"

#include "modules/Environment.h"
#include "modules/Module.h"
#include "types/FixedArray.h"
#include "types/FixedArrayType.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

using V3 = Vector<float, 3>;
using V4 = Vector<float, 4>;

class AlgebraModuleTest : public ThreadRunTest
{
  protected:
    // As a script's require finds it: QZ_MODULE_PATH names the module folder.
    AlgebraModuleTest()
    {
        // The variable is set before the environment is reset and the module loaded. The last
        // argument, 1, replaces a value the variable already has.
        setenv("QZ_MODULE_PATH", QZ_ALGEBRA_DIR, 1);
        Environment::reset();
        // A failed load leaves null here, and a constructor cannot use ASSERT, so each test
        // asserts on the module before it uses the functions.
        module = Module::load(context->internName("algebra"), process, context);
    }
    ~AlgebraModuleTest() override
    {
        // Undone in the same order, variable first and reset second, so that later tests in this
        // process do not start with this module path.
        unsetenv("QZ_MODULE_PATH");
        Environment::reset();
    }

    const Type* arrayOf(const Type* element, int rows, int columns)
    {
        // Zero columns asks for an array of one dimension: (f, 4, 0) gives four floats in a row,
        // while (f, 2, 3) gives two dimensions.
        return columns ? context->arrayType(element, 2, rows, columns) : context->arrayType(element, 1, rows);
    }
    // A constant node of a new array of that type holding the values.
    template <typename T>
    Node* array(const Type* type, const std::vector<T>& values)
    {
        auto* a = static_cast<FixedArray*>(ClassInstance::allocate(static_cast<const Class*>(type)));
        // The copy is raw bytes, so T must be the element type and the values must be as many as
        // the array holds: six floats, 24 bytes, for a 2 by 3 float array.
        std::memcpy(a->data(), values.data(), values.size() * sizeof(T));
        return builder.object(type, a);
    }
    Node* matrix(int n, const std::vector<float>& values) { return array(arrayOf(f, n, n), values); }
    // The global function of that name over the argument types; the pattern "?fixed_array" by name.
    Node* call(const char* name, std::vector<const Type*> types, std::initializer_list<Node*> args)
    {
        const Function* function = TreeBuilder::overload(context->globalModule(), name, types);
        EXPECT_NE(function, nullptr) << name;
        return builder.call(function, args);
    }
    const Type* anyFixedArray()
    {
        return static_cast<const Type*>(context->globalModule()->findSymbol(context->lookupName("?fixed_array")));
    }
    // The elements of the matrix both thread kinds give (the same on both).
    std::vector<float> elementsOf(Node* root, size_t count)
    {
        std::vector<std::vector<float>> results;
        for (const Outcome& o : onBothThreads(root))
        {
            EXPECT_EQ(o.error, "");
            // The result is an array object, read through the pointer member of the outcome. A nil
            // result ends the helper with an empty vector.
            const auto* a = static_cast<const FixedArray*>(o.whole._Pointer);
            if (!a) return {};
            const auto* p = reinterpret_cast<const float*>(a->data());
            results.emplace_back(p, p + count);
        }
        // Compared as bytes and not with ==, so that two equal NaN patterns count as the same; the
        // singular matrix test below depends on this.
        EXPECT_EQ(std::memcmp(results[0].data(), results[1].data(), count * sizeof(float)), 0);
        return results[0];
    }

    Module* module = nullptr;
    const Type* f = context->floatType;
};

TEST_F(AlgebraModuleTest, TheModuleLoadsFromItsLibrary)
{
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->fullyQualifiedName().str(), "algebra");
    // Its functions are global, not members of the module.
    EXPECT_NE(TreeBuilder::overload(context->globalModule(), "transpose", {anyFixedArray()}), nullptr);
    EXPECT_EQ(TreeBuilder::overload(module, "transpose", {anyFixedArray()}), nullptr);
}

TEST_F(AlgebraModuleTest, AnySquareMatrixInvertsAndTransposes)
{
    ASSERT_NE(module, nullptr);
    const Type* m2 = arrayOf(f, 2, 2);
    Node* transposed = call("transpose", {anyFixedArray()}, {matrix(2, {1, 2, 3, 4})});
    // Though the function is found through the pattern type, the call has the concrete type of its
    // argument, here a 2 by 2 float array.
    EXPECT_EQ(transposed->type(), m2);
    EXPECT_EQ(elementsOf(transposed, 4), (std::vector<float>{1, 3, 2, 4}));
    Node* inverted = call("inverse", {anyFixedArray()}, {matrix(2, {1, 2, 3, 4})});
    EXPECT_EQ(inverted->type(), m2);
    const std::vector<float> inverse = elementsOf(inverted, 4);
    // The determinant is 1 * 4 - 2 * 3 = -2, so the inverse is {4, -2, -3, 1} divided by -2.
    const float expected[] = {-2.0f, 1.0f, 1.5f, -0.5f};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(inverse[k], expected[k], 1e-6f) << k;
    const std::vector<float> five = elementsOf(call("transpose", {anyFixedArray()}, {matrix(5, {
        1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})}), 25);
    // Rows lie one after another, so element 1 of the result is row 1, column 0 of the argument:
    // index 5, which holds 6. The last element is on the diagonal and stays 25.
    EXPECT_EQ(five[1], 6.0f);
    EXPECT_EQ(five[24], 25.0f);
}

TEST_F(AlgebraModuleTest, OtherArraysAreRefusedBeforeTheirDataIsRead)
{
    ASSERT_NE(module, nullptr);
    const std::string refused = "incompatible argument type for function";
    struct Case
    {
        const char* function;
        Node* argument;
    };
    // The cases break the rule by shape (2 by 3), by element type (int, double, short) or by
    // number of dimensions (one, three). The int matrix is square and its elements are as wide as
    // floats, so just the element type tells it from a valid one.
    const Case cases[] = {
        {"transpose", array(arrayOf(f, 2, 3), std::vector<float>{1, 2, 3, 4, 5, 6})},
        {"inverse", array(arrayOf(f, 2, 3), std::vector<float>{1, 2, 3, 4, 5, 6})},
        {"inverse", array(arrayOf(context->intType, 2, 2), std::vector<int32_t>{1, 2, 3, 4})},
        {"transpose", array(arrayOf(context->doubleType, 2, 2), std::vector<double>{1, 2, 3, 4})},
        {"transpose", array(arrayOf(f, 4, 0), std::vector<float>{1, 2, 3, 4})},
        {"inverse", array(arrayOf(context->shortType, 3, 3), std::vector<int16_t>(9, 1))},
        {"transpose", array(context->arrayType(f, 3, 2, 2, 2), std::vector<float>(8, 1.0f))},
    };
    for (const Case& c : cases)
    {
        const std::string message = error(call(c.function, {anyFixedArray()}, {c.argument}));
        // Compared by its start alone, since the message goes on to name types; the next check
        // looks for the argument's own type in it.
        EXPECT_EQ(message.substr(0, refused.size()), refused) << c.function << " of " << c.argument->type()->name();
        EXPECT_NE(message.find(c.argument->type()->fullyQualifiedName().str()), std::string::npos) << message;
    }
    // Here the type is acceptable and the object is missing, which gives a message of its own. The
    // 24 characters compared are the whole expected text.
    const std::string nil = error(call("inverse", {arrayOf(f, 4, 4)}, {builder.object(arrayOf(f, 4, 4), nullptr)}));
    EXPECT_EQ(nil.substr(0, 24), "nil argument to function");
}

TEST_F(AlgebraModuleTest, MatricesTransformVectorsAndPoints)
{
    ASSERT_NE(module, nullptr);
    const Type* m4 = arrayOf(f, 4, 4);
    const Type* v4 = context->vec4fType;
    const Type* v3 = context->vec3fType;
    const std::vector<float> identity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The result comes back inside a Value, so its leading bytes are copied out into a vector of
    // the argument's type: 12 bytes and three floats for V3, 16 bytes and four floats for V4.
    auto applied = [&](const std::vector<float>& m, auto v, const Type* vectorType) {
        const Value r = result(call("*", {m4, vectorType}, {matrix(4, m), builder.constantOf(vectorType, v)}));
        decltype(v) out;
        std::memcpy(&out, &r, sizeof out);
        return std::vector<float>(out.elements, out.elements + sizeof(out) / sizeof(float));
    };
    EXPECT_EQ(applied(identity, V4{{1, -2, 3.5f, 4}}, v4), (std::vector<float>{1, -2, 3.5f, 4}));
    EXPECT_EQ(applied(identity, V3{{1, -2, 3.5f}}, v3), (std::vector<float>{1, -2, 3.5f}));
    std::vector<float> translation = identity;
    // Elements 3, 7 and 11 are the last column of the first three rows. A three-element vector is
    // taken as a point with a fourth coordinate of 1, so the origin moves to (1, 2, 3).
    translation[3] = 1;
    translation[7] = 2;
    translation[11] = 3;
    EXPECT_EQ(applied(translation, V3{{0, 0, 0}}, v3), (std::vector<float>{1, 2, 3}));
    // The last row now gives a fourth coordinate of 2, and the result is divided by it: (1, 2, 3)
    // / 2 = (0.5, 1, 1.5).
    translation[15] = 2;
    EXPECT_EQ(applied(translation, V3{{0, 0, 0}}, v3), (std::vector<float>{0.5f, 1, 1.5f}));
    // The product keeps A on the left.
    const Type* m3 = arrayOf(f, 3, 3);
    // The two orders differ visibly. In a * b the first row is (1 * 1 + 2 * 3, 2, 0) = (7, 2, 0);
    // in b * a the second row is 3 * (1, 2, 0) + (0, 1, 0) = (3, 7, 0).
    const std::vector<float> a = {1, 2, 0, 0, 1, 0, 0, 0, 1};
    const std::vector<float> b = {1, 0, 0, 3, 1, 0, 0, 0, 1};
    EXPECT_EQ(elementsOf(call("*", {m3, m3}, {matrix(3, a), matrix(3, b)}), 9),
              (std::vector<float>{7, 2, 0, 3, 1, 0, 0, 0, 1}));
    EXPECT_EQ(elementsOf(call("*", {m3, m3}, {matrix(3, b), matrix(3, a)}), 9),
              (std::vector<float>{1, 2, 0, 3, 7, 0, 0, 0, 1}));
    // A singular matrix inverts to non-finite values without an error.
    for (float x : elementsOf(call("inverse", {m3}, {matrix(3, std::vector<float>(9, 0.0f))}), 9))
        EXPECT_FALSE(std::isfinite(x));
}

TEST_F(AlgebraModuleTest, RandomMatricesAgreeWithAReference)
{
    ASSERT_NE(module, nullptr);
    const Type* m4 = arrayOf(f, 4, 4);
    // The fixed seed gives the same matrices on each run with the same standard library, so a
    // failing index can be looked at again.
    std::mt19937 random(108);
    std::uniform_real_distribution<float> entry(-1.0f, 1.0f);
    constexpr int count = 40;
    std::vector<std::vector<float>> matrices;
    // The reference works in double precision. Its inverse sets the identity beside the matrix,
    // swaps the row with the largest pivot into place, clears the rest of each column, and returns
    // the right half.
    std::string program = R"(def inverse(m):
    n = 4
    a = [list(m[4 * i:4 * i + 4]) + [1.0 if i == j else 0.0 for j in range(n)] for i in range(n)]
    for c in range(n):
        p = max(range(c, n), key=lambda r: abs(a[r][c]))
        a[c], a[p] = a[p], a[c]
        pivot = a[c][c]
        a[c] = [x / pivot for x in a[c]]
        for r in range(n):
            if r != c:
                factor = a[r][c]
                a[r] = [x - factor * y for x, y in zip(a[r], a[c])]
    return [a[i][n + j] for i in range(n) for j in range(n)]
def product(a, b):
    return [sum(a[4 * i + k] * b[4 * k + j] for k in range(4)) for i in range(4) for j in range(4)]
def show(values):
    print(' '.join(repr(x) for x in values))
)";
    for (int k = 0; k < count; ++k)
    {
        std::vector<float> m(16);
        // Indexes 0, 5, 10 and 15 are the diagonal. With 3 added, those entries lie between 2 and
        // 4 and the others between -1 and 1, which makes a nearly singular matrix unlikely.
        for (int e = 0; e < 16; ++e)
            m[e] = entry(random) + (e % 5 == 0 ? 3.0f : 0.0f);
        matrices.push_back(m);
    }
    auto literal = [](const std::vector<float>& m) {
        std::ostringstream out;
        // Seventeen significant digits are enough for python to read back exactly the double that
        // each float was widened to.
        out.precision(17);
        out << "[";
        for (float x : m)
            out << double(x) << ",";
        return out.str() + "]";
    };
    for (int k = 0; k < count; ++k)
    {
        // Matrix k contributes two output lines: its inverse at index 2k and its product with the
        // next matrix at 2k + 1. The last one, 39, is multiplied by matrix 0.
        program += "show(inverse(" + literal(matrices[k]) + "))\n";
        program += "show(product(" + literal(matrices[k]) + ", " + literal(matrices[(k + 1) % count]) + "))\n";
    }
    const std::vector<std::string> expected = pythonLines(program);
    ASSERT_EQ(expected.size(), size_t(2 * count));
    // Compares element by element with an absolute tolerance of 1e-5, since our side computes in
    // float and the reference in double.
    auto near = [](const std::vector<float>& ours, const std::string& line) {
        std::istringstream in(line);
        for (float x : ours)
        {
            double reference = 0;
            in >> reference;
            if (std::fabs(x - reference) > 1e-5) return false;
        }
        return true;
    };
    for (int k = 0; k < count; ++k)
    {
        const std::vector<float> inverse = elementsOf(call("inverse", {m4}, {matrix(4, matrices[k])}), 16);
        EXPECT_TRUE(near(inverse, expected[2 * k])) << k;
        // The same matrix goes through the overload found by the pattern type as well as the 4 by
        // 4 one, and both must match the same reference line.
        const std::vector<float> general = elementsOf(call("inverse", {anyFixedArray()}, {matrix(4, matrices[k])}), 16);
        EXPECT_TRUE(near(general, expected[2 * k])) << k;
        const std::vector<float> product =
            elementsOf(call("*", {m4, m4}, {matrix(4, matrices[k]), matrix(4, matrices[(k + 1) % count])}), 16);
        EXPECT_TRUE(near(product, expected[2 * k + 1])) << k;
    }
}

} // namespace

} // namespace QzTest
