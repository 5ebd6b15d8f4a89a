// The module "math_util": the shaping functions' stated edge cases, the
// gradient noise's properties (0 at lattice points, period 256, bounded,
// gradient equal to central differences, defined for any coordinate), and the
// random functions against glibc's own generator called from python3.

#include "PythonLines.h"
#include "TwinCallTest.h"

#include "modules/MathUtilModule.h"
#include "modules/NoiseTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace QzTest {

namespace {

using V2 = Vector<float, 2>;
using V3 = Vector<float, 3>;

// Sets the module for lookups before each test. Tests reach the functions by tree calls, by twin
// calls or directly as C++ functions, so one result can be checked against another route.
class MathUtilModuleTest : public TwinCallTest
{
  protected:
    MathUtilModuleTest()
    {
        scope = context->mathUtilModule;
        withThread = true;
    }
    const Function* declared(const char* name, std::vector<const Type*> types)
    {
        return TreeBuilder::overload(scope, name, types);
    }
    const Type* f = context->floatType;
    const Type* i = context->intType;
    const Type* v2 = context->vec2fType;
    const Type* v3 = context->vec3fType;
    const Type* v4 = context->vec4fType;
};

// As a float this is rounded to slightly more than pi, so results of rotations by it are compared
// within a tolerance.
constexpr float pi = 3.14159265358979f;

TEST_F(MathUtilModuleTest, ShapingFunctionsKeepTheirEdgeCases)
{
    // The value comes first, then the low and high bounds. Here the bounds are reversed: 5 lies
    // below the low bound 10, and that bound wins although it exceeds the high bound 0.
    expectCall("clamp", {f, f, f}, 10.0f, 5.0f, 10.0f, 0.0f);
    expectCall("clamp", {f, f, f}, 0.0f, -1.0f, 0.0f, 10.0f);
    expectCall("clamp", {f, f, f}, 10.0f, 20.0f, 0.0f, 10.0f);
    expectCall("step", {f, f}, 1.0f, 1.0f, 1.0f);
    expectCall("step", {f, f}, 0.0f, 1.0f, 0.5f);
    // A NaN edge counts as reached, just like an edge equal to the value.
    expectCall("step", {f, f}, 1.0f, std::numeric_limits<float>::quiet_NaN(), 0.5f);
    expectCall("linstep", {f, f, f}, 0.25f, 0.0f, 1.0f, 0.25f);
    // Reversed edges give a falling ramp: (0.25 - 1) / (0 - 1) = 0.75. Equal edges, in the next
    // line, must give 1 where the same formula would divide 0 by 0.
    expectCall("linstep", {f, f, f}, 0.75f, 1.0f, 0.0f, 0.25f);
    expectCall("linstep", {f, f, f}, 1.0f, 2.0f, 2.0f, 2.0f);
    expectCall("smoothstep", {f, f, f}, 0.5f, 0.0f, 1.0f, 0.5f);
    // With reversed edges t is 0.75, and the curve 3t^2 - 2t^3 is symmetric about its middle, so
    // the result is 1 - 0.15625 = 0.84375.
    expectCall("smoothstep", {f, f, f}, 1.0f - smoothstep(0.0f, 1.0f, 0.25f), 1.0f, 0.0f, 0.25f);
    expectCall("smoothstep", {f, f, f}, 1.0f, 3.0f, 3.0f, 3.0f);
    expectCall("smoothstep", {f, f, f}, 0.15625f, 0.0f, 1.0f, 0.25f);
    // The curve lacks its constant 1: 0 at t = 0 and b - a at t = 1.
    expectCall("hermite", {f, f, f, f, f}, 0.0f, 3.0f, 7.0f, 5.0f, 11.0f, 0.0f);
    expectCall("hermite", {f, f, f, f, f}, 4.0f, 3.0f, 7.0f, 5.0f, 11.0f, 1.0f);
    expectCall("lerp", {f, f, f}, 3.0f, 2.0f, 4.0f, 0.5f);
    expectCall("degrees", {f}, 180.0f, pi);
    expectCall("radians", {f}, pi, 180.0f);
    expectCall("degrees", {f}, 57.29578f, 1.0f);
    // 1e38 times about 57.3 exceeds the float range, so the product is infinite.
    expectCall("degrees", {f}, std::numeric_limits<float>::infinity(), 1e38f);
    // A quarter turn about z takes the x axis to the y axis, which also fixes the direction of
    // rotation.
    const V3 turned = treeCall<V3>(declared("rotate", {v3, v3, f}), {v3, v3, f}, V3{{1, 0, 0}}, V3{{0, 0, 1}},
                                   pi / 2);
    EXPECT_NEAR(turned[0], 0.0f, 1e-6f);
    EXPECT_NEAR(turned[1], 1.0f, 1e-6f);
    EXPECT_NEAR(turned[2], 0.0f, 1e-6f);
    // A zero axis leaves cos(angle) times v.
    const V3 scaled = rotate(V3{{2, 4, 6}}, V3{{0, 0, 0}}, pi);
    EXPECT_NEAR(scaled[1], -4.0f, 1e-5f);
    const auto mixed = treeCall<Vector<float, 4>>(declared("lerp", {v4, v4, f}), {v4, v4, f},
                                                  Vector<float, 4>{{0, 2, 4, 6}}, Vector<float, 4>{{2, 4, 6, 8}}, 0.5f);
    EXPECT_EQ(mixed[0], 1.0f);
    EXPECT_EQ(mixed[3], 7.0f);
}

// Purity belongs to each overload, not to the name: lerp on floats is pure while its vector
// versions are not. The random functions read or change generator state, so folding a call would
// freeze one draw into the program.
TEST_F(MathUtilModuleTest, OnlyTheDeterministicFunctionsFoldAtCompileTime)
{
    EXPECT_TRUE(declared("lerp", {f, f, f})->isPure());
    EXPECT_TRUE(declared("noise", {v3})->isPure());
    for (const Type* v : {v2, v3, v4})
        EXPECT_FALSE(declared("lerp", {v, v, f})->isPure());
    EXPECT_FALSE(declared("random", {i})->isPure());
    EXPECT_FALSE(declared("sphrand", {})->isPure());
    EXPECT_FALSE(declared("seed", {i})->isPure());
}

TEST_F(MathUtilModuleTest, NoiseVanishesAtLatticePointsWithTheCornerGradient)
{
    // At a lattice point the offset from the corner is zero, so the value vanishes and the slope
    // is that corner's gradient. In one dimension only its first component counts.
    const float* g = NoiseTables::gradients[NoiseTables::permutation[3]];
    expectCall("noise", {f}, 0.0f, 3.0f);
    expectCall("dnoise", {f}, g[0], 3.0f);
    expectCall("noise", {v2}, 0.0f, V2{{-2.0f, 5.0f}});
    expectCall("noise", {v3}, 0.0f, V3{{1.0f, 1.0f, 1.0f}});
    // (1, 1, 1): perm[(perm[(perm[1] + 1)] + 1)], all modulo 256.
    using NoiseTables::permutation;
    // The mask keeps each sum a valid table index: a permutation entry of 255 plus 1 wraps to 0
    // instead of reaching 256.
    const float* corner = NoiseTables::gradients[permutation[(permutation[(permutation[1] + 1) & 255] + 1) & 255]];
    const V3 d = treeCall<V3>(declared("dnoise", {v3}), {v3}, V3{{1.0f, 1.0f, 1.0f}});
    EXPECT_EQ(d[0], corner[0]);
    EXPECT_EQ(d[1], corner[1]);
    EXPECT_EQ(d[2], corner[2]);
    // noise(-0.5) lies between the lattice points -1 and 0, at perm[255] and perm[0].
    const float g0 = NoiseTables::gradients[permutation[255]][0];
    const float g1 = NoiseTables::gradients[permutation[0]][0];
    // The offsets from the two corners are 0.5 and -0.5, so they contribute 0.5 * g0 and -0.5 *
    // g1. Halfway between them the blend weight is 0.5, which makes this their plain average.
    EXPECT_FLOAT_EQ(noise1(-0.5f), 0.5f * g0 + 0.5f * (-0.5f * g1 - 0.5f * g0));
}

TEST_F(MathUtilModuleTest, NoiseRepeatsEvery256AndStaysBounded)
{
    std::mt19937 random(107);
    // Multiples of 1/64 of this size stay exact in a float when 256 or 512 is added, so the
    // shifted noise can be compared for equality. The range goes beyond 256 on both sides to cover
    // wrapped and negative cells.
    std::uniform_int_distribution<int> sixtyFourths(-300 * 64, 300 * 64);
    auto coordinate = [&] { return float(sixtyFourths(random)) / 64.0f; };
    float largest[3] = {0, 0, 0};
    for (int k = 0; k < 3000; ++k)
    {
        const float p[3] = {coordinate(), coordinate(), coordinate()};
        const float shifted[3] = {p[0] + 256.0f, p[1] - 256.0f, p[2] + 512.0f};
        ASSERT_EQ(noise1(p[0]), noise1(shifted[0]));
        ASSERT_EQ(noise2(p), noise2(shifted));
        ASSERT_EQ(noise3(p), noise3(shifted));
        largest[0] = std::max(largest[0], std::fabs(noise1(p[0])));
        largest[1] = std::max(largest[1], std::fabs(noise2(p)));
        largest[2] = std::max(largest[2], std::fabs(noise3(p)));
    }
    // The limit grows with the dimension n, to about 1.1, 1.56 and 1.91. The lower limit of 0.1
    // rejects noise that is bounded only because it is flat.
    for (int n = 1; n <= 3; ++n)
    {
        EXPECT_LE(largest[n - 1], 1.1f * std::sqrt(float(n))) << n;
        EXPECT_GT(largest[n - 1], 0.1f) << n;
    }
}

TEST_F(MathUtilModuleTest, TheGradientIsTheNoisesDerivative)
{
    std::mt19937 random(108);
    std::uniform_real_distribution<float> anywhere(-20.0f, 20.0f);
    // Floats near 20 are about 1.9e-6 apart, so a much smaller step would let rounding dominate
    // the difference, and a much larger one would blur the slope.
    const float h = 2e-3f;
    for (int k = 0; k < 500; ++k)
    {
        float p[3] = {anywhere(random), anywhere(random), anywhere(random)};
        // Across a lattice plane the second derivative jumps: differences
        // there are only first-order accurate.
        bool nearPlane = false;
        for (float c : p)
            nearPlane = nearPlane || std::fabs(c - std::round(c)) < 4 * h;
        // One coordinate within 0.008 of an integer drops the whole sample, which happens to about
        // 5 percent of them.
        if (nearPlane) continue;
        float d1 = 0, d2[2], d3[3];
        noiseAndGrad1(p[0], d1);
        noiseAndGrad2(p, d2);
        noiseAndGrad3(p, d3);
        EXPECT_NEAR(d1, (noise1(p[0] + h) - noise1(p[0] - h)) / (2 * h), 1e-3f);
        for (int a = 0; a < 3; ++a)
        {
            float up[3] = {p[0], p[1], p[2]};
            float down[3] = {p[0], p[1], p[2]};
            up[a] += h;
            down[a] -= h;
            // d2 has only two components, so axis 2 is compared in three dimensions alone.
            if (a < 2)
            {
                EXPECT_NEAR(d2[a], (noise2(up) - noise2(down)) / (2 * h), 1e-3f) << a;
            }
            EXPECT_NEAR(d3[a], (noise3(up) - noise3(down)) / (2 * h), 1e-3f) << a;
        }
    }
    // The language functions return the same gradient.
    const V3 p{{0.3f, -7.25f, 2.5f}};
    float d3[3];
    noiseAndGrad3(p.elements, d3);
    const V3 viaCall = treeCall<V3>(declared("dnoise", {v3}), {v3}, p);
    EXPECT_EQ(viaCall[2], d3[2]);
    const V2 q{{0.3f, -7.25f}};
    EXPECT_EQ(treeCall<float>(declared("noise", {v2}), {v2}, q), noise2(q));
    // Continuous across a lattice coordinate.
    EXPECT_NEAR(dnoise1(4.0f - 1e-4f), dnoise1(4.0f + 1e-4f), 1e-3f);
}

TEST_F(MathUtilModuleTest, NoiseIsDefinedAtAnyCoordinate)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 2147483648 is one more than the largest int32, and -2147483904 is the next float below the
    // smallest, so neither fits a direct conversion to int32.
    const float awkward[] = {nan, inf, -inf, 1e20f, -1e20f, 2147483648.0f, -2147483904.0f, 3e38f};
    for (float c : awkward)
    {
        SCOPED_TRACE(c);
        // Beyond 2^24 every float is an integer: a lattice point.
        EXPECT_EQ(noise1(c), 0.0f);
        const float p[3] = {c, 0.5f, 0.25f};
        const float q[3] = {0.5f, c, 0.25f};
        float d[3];
        // A comparison with NaN is false, so this bound also fails for a NaN result.
        EXPECT_LE(std::fabs(noiseAndGrad3(p, d)), 1.1f * std::sqrt(3.0f));
        EXPECT_TRUE(std::isfinite(d[0]) && std::isfinite(d[1]) && std::isfinite(d[2]));
        EXPECT_LE(std::fabs(noise3(q)), 1.1f * std::sqrt(3.0f));
        EXPECT_TRUE(std::isfinite(dnoise2(V2{{c, c}})[0]));
    }
}

// Python draws from libc after srand(7) and the module after seed(7). Any other draw between the
// seeding and the twelve calls would shift the sequence and break the match.
TEST_F(MathUtilModuleTest, RandomNumbersFollowTheCLibrarysGenerator)
{
    const std::vector<std::string> expected = pythonLines(R"(import ctypes
libc = ctypes.CDLL('libc.so.6')
libc.srand(7)
print(' '.join(str(libc.rand() % 100) for _ in range(12)))
)");
    ASSERT_EQ(expected.size(), 1u);
    const Function* seed = declared("seed", {i});
    const Function* draw = declared("random", {i});
    ASSERT_NE(seed, nullptr);
    ASSERT_NE(draw, nullptr);
    // Seeds through a tree while the draws below go through the twin, so the match also shows that
    // both routes use one generator.
    result(builder.call(seed, {builder.constant(7)}));
    std::string ours;
    for (int k = 0; k < 12; ++k)
        ours += (k ? " " : "") + std::to_string(twinCall<int32_t>(draw, int32_t(100)));
    EXPECT_EQ(ours, expected[0]);

    expectCall("random", {i}, 0, 0);
    for (int k = 0; k < 200; ++k)
    {
        // rand() is never negative and a C++ remainder takes the sign of the dividend, so a limit
        // of -10 still gives 0 to 9.
        const int32_t r = twinCall<int32_t>(draw, int32_t(-10));
        ASSERT_TRUE(r >= 0 && r <= 9) << r;
        const float scaled = extrand(2.5f);
        ASSERT_TRUE(scaled >= 0.0f && scaled <= 2.5f) << scaled;
        const float ranged = twinCall<float>(declared("random", {f, f}), 3.0f, 5.0f);
        ASSERT_TRUE(ranged >= 3.0f && ranged <= 5.0f) << ranged;
    }
    EXPECT_EQ(extrand(0.0f), 0.0f);
    EXPECT_EQ(std::fabs(gauss(0.0f)), 0.0f);

    // The same seed gives the same draws again.
    auto sequence = [&] {
        std::ostringstream out;
        // Seeding inside the lambda makes each call start afresh, so the order in which the two
        // calls below are evaluated doesn't matter. The stream's default precision compares about
        // six significant digits.
        twinCall<void>(seed, int32_t(99));
        out << gauss(1.0f) << " " << sphrand()[2] << " " << twinCall<float>(declared("random", {f}), 1.0f);
        return out.str();
    };
    EXPECT_EQ(sequence(), sequence());
}

TEST_F(MathUtilModuleTest, SphrandStaysInTheBall)
{
    // A fixed seed makes the samples, and so the statistical checks below, repeatable with a given
    // C library.
    std::srand(3);
    float nearest = 1.0f;
    for (int k = 0; k < 20000; ++k)
    {
        const V3 p = k % 2 ? sphrand() : twinCall<V3>(declared("sphrand", {}));
        const float squared = p[0] * p[0] + p[1] * p[1] + p[2] * p[2];
        // The small allowance is for rounding in the sum of squares of a point close to the
        // surface.
        ASSERT_LE(squared, 1.0f + 1e-6f);
        nearest = std::min(nearest, squared);
    }
    // The limit is on the squared distance, so some point must lie within 0.1 of the centre. That
    // region holds a thousandth of the ball's volume, or about 20 of 20000 evenly spread points;
    // points on the surface alone would fail.
    EXPECT_LT(nearest, 0.01f);
    // gauss has about the deviation it is given.
    double sum = 0, squares = 0;
    for (int k = 0; k < 20000; ++k)
    {
        const double g = gauss(2.0f);
        sum += g;
        squares += g * g;
    }
    // The mean of 20000 draws with deviation 2 has a standard error of about 0.014, so 0.1 leaves
    // ample room. With a mean near 0, the root of the mean square in the next line estimates the
    // deviation.
    EXPECT_NEAR(sum / 20000, 0.0, 0.1);
    EXPECT_NEAR(std::sqrt(squares / 20000), 2.0, 0.1);
}

} // namespace

} // namespace QzTest
