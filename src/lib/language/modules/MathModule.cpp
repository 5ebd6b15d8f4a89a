/*
 * Builds the script module "math" from small C++ templates instantiated per number type. Each
 * operation is a plain function taking the thread and its operands, which the Functions helper
 * declares both as a node function and as a directly callable twin. load() gathers the overloads,
 * aliases and constants in one Declarations object and publishes them in two batches, with the
 * double overloads in the second.
 */
#include "modules/MathModule.h"

#include "core/Alias.h"
#include "core/Context.h"
#include "core/SymbolicConstant.h"
#include "types/Declarations.h"
#include "types/NativeCall.h"
#include "types/NumberFunctions.h"

#include <math.h>

#include <cmath>
#include <cstdint>
#include <string>

namespace Qz {

namespace {

// The script name of T. Types other than float and double all come out as "int", so int32_t is the
// one further type to use here.
template <typename T>
const char* typeName()
{
    if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else
        return "int";
}

// The math library's double function; a float argument is widened and the
// result rounded to float once.
template <typename T>
T fromDouble(double value)
{
    if constexpr (std::is_same_v<T, float>)
        return Numbers::roundToFloat(value);
    else
        return value;
}
// F is a template argument rather than a parameter, so each library function gets its own instance
// with the (Thread&, T) shape a twin needs.
template <typename T, double (*F)(double)>
T library1(Thread&, T x)
{
    return fromDouble<T>(F(double(x)));
}
template <typename T, double (*F)(double, double)>
T library2(Thread&, T a, T b)
{
    return fromDouble<T>(F(double(a), double(b)));
}

// Computed in T's own precision.
template <typename T>
T squareRoot(Thread&, T x)
{
    return std::sqrt(x);
}
// Rounds twice in T, once for the root and once for the division. An input of 4 gives 0.5, and 0
// gives infinity.
template <typename T>
T inverseSquareRoot(Thread&, T x)
{
    return T(1) / std::sqrt(x);
}
template <typename T>
T roundDown(Thread&, T x)
{
    return std::floor(x);
}
template <typename T>
T roundUp(Thread&, T x)
{
    return std::ceil(x);
}

// The node functions pick a when a > b (max) or a < b (min), else b; the
// twins test the other way round, which differs only for NaNs and for zeros
// of opposite sign.
template <typename T>
T maxTwin(Thread&, T a, T b)
{
    // For a NaN and b 1 the comparison is false and a, the NaN, is returned; maxNode returns b,
    // the 1, for the same operands.
    return a < b ? b : a;
}
template <typename T>
T minTwin(Thread&, T a, T b)
{
    return b < a ? b : a;
}
template <typename T>
T maxNode(const Node& node, Thread& thread)
{
    // Evaluated into locals so that each argument runs once, the first before the second, however
    // the comparison turns out.
    const T a = node.arg(0)->evalAs<T>(thread);
    const T b = node.arg(1)->evalAs<T>(thread);
    return a > b ? a : b;
}
template <typename T>
T minNode(const Node& node, Thread& thread)
{
    const T a = node.arg(0)->evalAs<T>(thread);
    const T b = node.arg(1)->evalAs<T>(thread);
    return a < b ? a : b;
}
// Floating: x when x > 0, else -x, so abs(0.0) is -0.0. Int: wraps, so the
// smallest int stays itself.
template <typename T>
T absolute(Thread&, T x)
{
    if constexpr (std::is_integral_v<T>)
        return x < 0 ? Arithmetic::negate(x) : x;
    else
        return x > 0 ? x : -x;
}

// Collects overloads for one module. The template methods take the operation as a compile-time
// value, so one line per function is enough to declare it for a type.
class Functions
{
  public:
    explicit Functions(Context* context) : declarations(context) {}

    template <auto Twin>
    void one(const char* name, const char* t)
    {
        // Twin is used twice: wrapped by nativeNode for evaluation through nodes, and passed as a
        // plain pointer at the end. Both routes therefore compute the same result.
        declarations.function(name, nativeNode<Twin>(), 0x8060, t, {t}, Twin);
    }
    template <auto Twin>
    void two(const char* name, const char* t)
    {
        declarations.function(name, nativeNode<Twin>(), 0x8060, t, {t, t}, Twin);
    }
    template <typename T>
    void maxMinAbs()
    {
        const char* t = typeName<T>();
        // max and min name their node functions explicitly, because a node generated from the twin
        // would choose the other operand for NaNs and for zeros of opposite sign.
        declarations.function("max", nodeFunc(maxNode<T>), 0x8060, t, {t, t}, maxTwin<T>);
        declarations.function("min", nodeFunc(minNode<T>), 0x8060, t, {t, t}, minTwin<T>);
        one<absolute<T>>("abs", t);
    }
    // sin to hypot, in the module's order.
    template <typename T>
    void elementary()
    {
        const char* t = typeName<T>();
        // The double(*)(double) template parameter selects the double version where the global
        // name is overloaded for several types.
        one<library1<T, ::sin>>("sin", t);
        one<library1<T, ::cos>>("cos", t);
        one<library1<T, ::tan>>("tan", t);
        one<library1<T, ::asin>>("asin", t);
        one<library1<T, ::acos>>("acos", t);
        one<library1<T, ::atan>>("atan", t);
        two<library2<T, ::atan2>>("atan2", t);
        one<library1<T, ::exp>>("exp", t);
        one<library1<T, ::log>>("log", t);
        one<library1<T, ::log10>>("log10", t);
        one<squareRoot<T>>("sqrt", t);
        one<inverseSquareRoot<T>>("inversesqrt", t);
        one<library1<T, ::cbrt>>("cbrt", t);
        one<roundDown<T>>("floor", t);
        one<roundUp<T>>("ceil", t);
        two<library2<T, ::pow>>("pow", t);
        two<library2<T, ::hypot>>("hypot", t);
    }

    Declarations declarations;
};

} // namespace

MathModule::MathModule(Context* context) : Module(context, "math") {}

void MathModule::load()
{
    Context* c = context();
    Functions f(c);
    // int receives max, min and abs but not the elementary functions: fromDouble<int32_t> would
    // cut a result such as sin(1) = 0.84 down to 0.
    f.maxMinAbs<float>();
    f.maxMinAbs<int32_t>();
    f.elementary<float>();
    f.declarations.add(new Alias(c, "vec4f", "vector float[4]"));
    f.declarations.add(new Alias(c, "vec3f", "vector float[3]"));
    f.declarations.add(new Alias(c, "vec2f", "vector float[2]"));
    f.declarations.add(new SymbolicConstant(c, "pi", "double", Value::holding(3.141592653589793)));
    f.declarations.add(new SymbolicConstant(c, "e", "double", Value::holding(2.718281828459045)));
    f.declarations.publish(this);

    // Reuses the same Declarations object after the first publish, so the double overloads follow
    // the float and int ones, the aliases and the constants.
    f.maxMinAbs<double>();
    f.elementary<double>();
    f.declarations.publish(this);
}

} // namespace Qz
