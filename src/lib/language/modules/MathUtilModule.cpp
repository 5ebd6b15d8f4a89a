/*
 * Computes the math_util functions in plain C++ and registers them with the language. Each
 * registered function is a twin whose first parameter is the Thread; it either holds its
 * arithmetic itself or forwards to a free function such as linstep, rotate or noise1. load() hands
 * each twin over twice, as a template argument of nativeNode and as a plain function, together
 * with its name and types. The random functions share the single state of std::rand, so a draw by
 * one of them moves the sequence on for the others.
 */
#include "modules/MathUtilModule.h"

#include "core/Context.h"
#include "types/Declarations.h"
#include "types/NativeCall.h"
#include "types/NumberFunctions.h"

#include <cmath>
#include <cstdlib>

namespace Qz {

namespace {

using V2 = Vector<float, 2>;
using V3 = Vector<float, 3>;
using V4 = Vector<float, 4>;

// A uniform draw from [0, 1] of the C library's generator.
double draw()
{
    // Both ends can come out, so callers have to cope with an exact 0 and an exact 1.
    return double(std::rand()) / 2147483647.0;
}

float clampTwin(Thread&, float x, float lo, float hi)
{
    // The low bound is tested first, so with lo above hi the result still depends on x: clamp(0,
    // 5, 1) is 5 and clamp(7, 5, 1) is 1. A NaN x fails both tests and is returned as it is.
    if (x < lo) return lo;
    return x > hi ? hi : x;
}
// An x equal to the edge gives 1.
float stepTwin(Thread&, float edge, float x) { return x < edge ? 0.0f : 1.0f; }
float linstepTwin(Thread&, float a, float b, float x) { return linstep(a, b, x); }
float smoothstepTwin(Thread&, float a, float b, float x) { return smoothstep(a, b, x); }
float hermiteTwin(Thread&, float a, float b, float c, float d, float t) { return hermite(a, b, c, d, t); }
// t is not limited to [0, 1]: lerp(2, 4, 1.5) is 6 - 1 = 5. The fma rounds b * t and the sum
// together.
float lerpTwin(Thread&, float a, float b, float t) { return std::fma(b, t, a * (1.0f - t)); }
template <int N>
Vector<float, N> lerpVectorTwin(Thread&, Vector<float, N> a, Vector<float, N> b, float t)
{
    Vector<float, N> r;
    for (int k = 0; k < N; ++k)
    {
        // Two products and a sum stand here where the scalar lerp has one fma, so the last bit may
        // differ between the two.
        const float towards = b[k] * t;
        const float from = a[k] * (1.0f - t);
        r[k] = towards + from;
    }
    return r;
}
V3 rotateTwin(Thread&, V3 v, V3 axis, float angle) { return rotate(v, axis, angle); }
// Beyond the float range the result is an infinity, as the hardware rounds.
float degreesTwin(Thread&, float x) { return Numbers::roundToFloat(double(x) * 57.29578); }
float radiansTwin(Thread&, float x) { return float(double(x) * 0.017453293); }
// The bounds may come in either order: with lo 5 and hi 2 the width is -3 and the draw runs from 5
// down to 2.
float randomRangeTwin(Thread&, float lo, float hi) { return lo + float(draw() * double(hi - lo)); }
float randomScaledTwin(Thread&, float m) { return extrand(m); }
// A remainder by 0 is undefined, hence the separate answer. A negative n acts like its magnitude,
// because the remainder takes the sign of the dividend: n = -5 gives 0 to 4.
int32_t randomIntTwin(Thread&, int32_t n) { return n == 0 ? 0 : std::rand() % n; }
float gaussTwin(Thread&, float sigma) { return gauss(sigma); }
// A negative seed wraps modulo 2^32. The same seed repeats the later results of random, gauss and
// sphrand alike.
void seedTwin(Thread&, int32_t n) { std::srand(unsigned(n)); }
V3 sphrandTwin(Thread&) { return sphrand(); }
float noise1Twin(Thread&, float x) { return noise1(x); }
float noise2Twin(Thread&, V2 p) { return noise2(p); }
float noise3Twin(Thread&, V3 p) { return noise3(p); }
float dnoise1Twin(Thread&, float x) { return dnoise1(x); }
V2 dnoise2Twin(Thread&, V2 p) { return dnoise2(p); }
V3 dnoise3Twin(Thread&, V3 p) { return dnoise3(p); }

} // namespace

float linstep(float a, float b, float x)
{
    const bool falling = a > b;
    const float lo = falling ? b : a;
    const float hi = falling ? a : b;
    if (x < lo) return falling ? 1.0f : 0.0f;
    // The original a and b are used here, not the sorted ends, so the sign takes care of the
    // direction: a = 10, b = 0, x = 2.5 gives -7.5 / -10 = 0.75. Equal ends never get here, as x
    // is then below lo or not below hi.
    if (x < hi) return (x - a) / (b - a);
    return falling ? 0.0f : 1.0f;
}

float smoothstep(float a, float b, float x)
{
    const bool falling = a > b;
    const float lo = falling ? b : a;
    const float hi = falling ? a : b;
    // The division comes before the tests, so equal edges give an infinity of the right sign on
    // either side, which the comparisons below sort correctly.
    const float t = (x - lo) / (hi - lo);
    if (t < 0.0f) return falling ? 1.0f : 0.0f;
    if (t < 1.0f)
    {
        const float t2 = t * t;
        // For t = 0.25 this is 0.1875 - 0.03125 = 0.15625, and a falling ramp returns 0.84375.
        const float s = std::fma(t2 * t, -2.0f, 3.0f * t2);
        return falling ? 1.0f - s : s;
    }
    // Also a NaN t, as with equal edges at the edge.
    return falling ? 0.0f : 1.0f;
}

float hermite(float a, float b, float c, float d, float t)
{
    const float t2 = t * t;
    const float t3 = t * t2;
    // p gathers one weighted term after another, in the order b, a, c, d. At t = 0.5 the weights
    // are 0.5, -0.5, 0.125 and -0.125.
    float p = b * (3.0f * t2 - 2.0f * t3);
    p = std::fma(a, 2.0f * t3 - 3.0f * t2, p);
    const float q = std::fma(t2, -2.0f, t3) + t;
    p = std::fma(c, q, p);
    return std::fma(d, t3 - t2, p);
}

Vector<float, 3> rotate(Vector<float, 3> v, Vector<float, 3> axis, float angle)
{
    float s = 0.0f;
    float c = 0.0f;
    ::sincosf(angle, &s, &c);
    // The axis enters the matrix as given, so only one of length 1 keeps the length of v. Turning
    // (1, 0, 0) by a quarter turn about (0, 0, 1) gives (0, 1, 0) up to rounding.
    const float C = 1.0f - c;
    const float x = axis[0], y = axis[1], z = axis[2];
    Vector<float, 3> r;
    r[0] = v[0] * (x * x * C + c) + v[1] * (x * y * C - z * s) + v[2] * (x * z * C + y * s);
    r[1] = v[0] * (x * y * C + z * s) + v[1] * (y * y * C + c) + v[2] * (y * z * C - x * s);
    r[2] = v[0] * (x * z * C - y * s) + v[1] * (y * z * C + x * s) + v[2] * (z * z * C + c);
    return r;
}

float gauss(float sigma)
{
    float u, v, w;
    // Points of the square are drawn until one falls inside the unit circle, which about 79
    // percent do. The centre is refused as well, because w = 0 would make log(w) / w meaningless
    // below. The number of draws used up by a call therefore varies.
    do
    {
        u = float(2.0 * draw()) - 1.0f;
        v = float(2.0 * draw()) - 1.0f;
        w = std::fma(u, u, v * v);
    } while (w > 1.0f || w == 0.0f);
    // Since w is at most 1, its logarithm is not positive and the root is real: w = 0.5 gives a
    // factor of about 1.665.
    return sigma * (v * std::sqrt(-2.0f * std::log(w) / w));
}

Vector<float, 3> sphrand()
{
    Vector<float, 3> p;
    // Rejection from the enclosing cube, about 52 percent of whose volume is the ball. The result
    // may lie anywhere inside, so callers must not expect unit length.
    do
    {
        for (int k = 0; k < 3; ++k)
            p[k] = float(2.0 * draw()) - 1.0f;
    } while (std::fma(p[2], p[2], std::fma(p[0], p[0], p[1] * p[1])) > 1.0f);
    return p;
}

float extrand(float m)
{
    return float(draw() * double(m));
}

MathUtilModule::MathUtilModule(Context* context) : Module(context, "math_util") {}

void MathUtilModule::load()
{
    Declarations d(context());
    // The two helpers differ only in the flag word. The functions that draw from or seed the
    // generator, and the vector forms of lerp, go through the second one.
    auto pure = [&](const char* name, NodeFunc node, const char* result, std::initializer_list<std::string> args,
                    auto twin) { d.function(name, node, 0x8060, result, args, twin); };
    auto never = [&](const char* name, NodeFunc node, const char* result, std::initializer_list<std::string> args,
                     auto twin) { d.function(name, node, 0x8000, result, args, twin); };
    const char* f = "float";
    const char* v2 = "vector float[2]";
    const char* v3 = "vector float[3]";
    const char* v4 = "vector float[4]";
    // The type names restate by hand the twin's C++ signature after the Thread, so a changed twin
    // needs its line here changed too.
    pure("clamp", nativeNode<clampTwin>(), f, {f, f, f}, clampTwin);
    pure("step", nativeNode<stepTwin>(), f, {f, f}, stepTwin);
    pure("linstep", nativeNode<linstepTwin>(), f, {f, f, f}, linstepTwin);
    pure("smoothstep", nativeNode<smoothstepTwin>(), f, {f, f, f}, smoothstepTwin);
    pure("hermite", nativeNode<hermiteTwin>(), f, {f, f, f, f, f}, hermiteTwin);
    pure("lerp", nativeNode<lerpTwin>(), f, {f, f, f}, lerpTwin);
    never("lerp", nativeNode<lerpVectorTwin<2>>(), v2, {v2, v2, f}, lerpVectorTwin<2>);
    never("lerp", nativeNode<lerpVectorTwin<3>>(), v3, {v3, v3, f}, lerpVectorTwin<3>);
    never("lerp", nativeNode<lerpVectorTwin<4>>(), v4, {v4, v4, f}, lerpVectorTwin<4>);
    pure("rotate", nativeNode<rotateTwin>(), v3, {v3, v3, f}, rotateTwin);
    pure("degrees", nativeNode<degreesTwin>(), f, {f}, degreesTwin);
    pure("radians", nativeNode<radiansTwin>(), f, {f}, radiansTwin);
    // The three forms of random are told apart by their arguments: an int 10 gives a whole number
    // from 0 to 9, a float 10 a value from 0 to 10.
    never("random", nativeNode<randomRangeTwin>(), f, {f, f}, randomRangeTwin);
    never("random", nativeNode<randomScaledTwin>(), f, {f}, randomScaledTwin);
    never("random", nativeNode<randomIntTwin>(), "int", {"int"}, randomIntTwin);
    never("gauss", nativeNode<gaussTwin>(), f, {f}, gaussTwin);
    never("seed", nativeNode<seedTwin>(), "void", {"int"}, seedTwin);
    never("sphrand", nativeNode<sphrandTwin>(), v3, {}, sphrandTwin);
    pure("noise", nativeNode<noise1Twin>(), f, {f}, noise1Twin);
    pure("noise", nativeNode<noise2Twin>(), f, {v2}, noise2Twin);
    pure("noise", nativeNode<noise3Twin>(), f, {v3}, noise3Twin);
    pure("dnoise", nativeNode<dnoise1Twin>(), f, {f}, dnoise1Twin);
    pure("dnoise", nativeNode<dnoise2Twin>(), v2, {v2}, dnoise2Twin);
    pure("dnoise", nativeNode<dnoise3Twin>(), v3, {v3}, dnoise3Twin);
    d.publish(this);
}

} // namespace Qz
