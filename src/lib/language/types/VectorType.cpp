/*
 * Gives scripts float vectors of two, three and four components. VectorTypeModifier::transform
 * turns a matching fixed float array type into a vector type, made on first request and kept in
 * the modifier. load then describes that type to the language by name: components, constructors,
 * operators and functions, whose work is done in Ops. Vectors travel by value; where an operation
 * gets an address instead, the vector is copied in or out with memcpy. The node functions written
 * out by hand exist where the order of evaluation matters or an argument may have to stay
 * unevaluated.
 */
#include "types/VectorType.h"

#include "compiler/QzLangContext.h"
#include "core/ArchivingPaused.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "core/Variable.h"
#include "exec/BaseFunctions.h"
#include "exec/Exception.h"
#include "exec/MachineReps.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "exec/Vector.h"
#include "types/BoxedValue.h"
#include "types/FixedArrayType.h"
#include "types/NumberTypes.h"
#include "types/NativeCall.h"

#include <cmath>
#include <cstring>
#include <ostream>
#include <string>

namespace Qz {

namespace {

template <int N>
using V = Vector<float, N>;

template <int N>
V<N> filled(float value)
{
    V<N> v;
    for (int i = 0; i < N; ++i)
        v[i] = value;
    return v;
}

// The components given, the others 0.
template <int N, typename... F>
V<N> components(F... given)
{
    // Starting from zeros fills what was not given: <1, 2> for four components becomes <1, 2, 0,
    // 0>. Values beyond N are dropped, which lets three and four compile for the smaller sizes.
    V<N> v = filled<N>(0.0f);
    const float values[] = {given...};
    for (size_t i = 0; i < sizeof...(F) && i < size_t(N); ++i)
        v[int(i)] = values[i];
    return v;
}

template <int N, typename Op>
V<N> each(V<N> a, V<N> b, Op op)
{
    // The parameters are copies, so writing the result into a leaves the caller's vector alone.
    for (int i = 0; i < N; ++i)
        a[i] = op(a[i], b[i]);
    return a;
}

template <int N>
struct Ops
{
    static V<N> zero(Thread&) { return filled<N>(0.0f); }
    // A single number goes to all components: 2 gives <2, 2, 2>, whereas two pads with zeros.
    static V<N> one(Thread&, float f) { return filled<N>(f); }
    static V<N> two(Thread&, float a, float b) { return components<N>(a, b); }
    static V<N> three(Thread&, float a, float b, float c) { return components<N>(a, b, c); }
    static V<N> four(Thread&, float a, float b, float c, float d) { return components<N>(a, b, c, d); }
    static V<N> deref(Thread&, void* at)
    {
        V<N> v;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    static V<N> add(Thread&, V<N> a, V<N> b) { return each<N>(a, b, [](float x, float y) { return x + y; }); }
    static V<N> sub(Thread&, V<N> a, V<N> b) { return each<N>(a, b, [](float x, float y) { return x - y; }); }
    static V<N> mult(Thread&, V<N> a, V<N> b) { return each<N>(a, b, [](float x, float y) { return x * y; }); }
    static V<N> div(Thread&, V<N> a, V<N> b) { return each<N>(a, b, [](float x, float y) { return x / y; }); }
    static V<N> negate(Thread&, V<N> a) { return each<N>(a, a, [](float x, float) { return -x; }); }
    // NaN differs from everything, itself included, so a vector with a NaN component is not equal
    // to itself and notEquals gives true.
    static bool equals(Thread&, V<N> a, V<N> b)
    {
        for (int i = 0; i < N; ++i)
            if (!(a[i] == b[i])) return false;
        return true;
    }
    static bool notEquals(Thread& thread, V<N> a, V<N> b) { return !equals(thread, a, b); }
    static float dot(Thread&, V<N> a, V<N> b)
    {
        float sum = 0.0f;
        // fmaf rounds once per step instead of after both the product and the sum. <1, 2, 3> with
        // <4, 5, 6> runs through 4 and 14 to 32.
        for (int i = 0; i < N; ++i)
            sum = std::fmaf(a[i], b[i], sum);
        return sum;
    }
    static float mag(Thread& thread, V<N> v) { return std::sqrt(dot(thread, v, v)); }
    static V<N> normalize(Thread& thread, V<N> v)
    {
        // The length is taken before the loop because the loop overwrites v. <3, 4> has length 5
        // and gives <0.6, 0.8>; a vector of length 0 gives NaN components.
        const float m = mag(thread, v);
        for (int i = 0; i < N; ++i)
            v[i] = v[i] / m;
        return v;
    }
    // The three-component cross product; a fourth component is 0.
    static V<N> cross(Thread&, V<N> a, V<N> b)
    {
        // Uses component 2, so N must be at least 3; load declares it just for those sizes. <1, 0,
        // 0> with <0, 1, 0> gives <0, 0, 1>.
        V<N> r = filled<N>(0.0f);
        r[0] = std::fmaf(a[1], b[2], -(a[2] * b[1]));
        r[1] = std::fmaf(a[2], b[0], -(a[0] * b[2]));
        r[2] = std::fmaf(a[0], b[1], -(a[1] * b[0]));
        return r;
    }
    // The shared body of the assignment operators: reads the old vector, combines it with value
    // through Op and stores the result. Returning the address gives the operators their reference
    // result.
    template <V<N> (*Op)(Thread&, V<N>, V<N>)>
    static void* assign(Thread& thread, void* at, V<N> value)
    {
        const V<N> result = Op(thread, deref(thread, at), value);
        std::memcpy(at, &result, sizeof result);
        return at;
    }
    // Ignores the old vector, which makes plain "=" a case of assign.
    static V<N> second(Thread&, V<N>, V<N> b) { return b; }
    static void print(Thread& thread, V<N> v)
    {
        std::ostream& out = thread.process->context->outputStream();
        out << "PRINT: ";
        write(out, v);
        out << "\n";
        out.flush();
    }
    static void write(std::ostream& out, const V<N>& v)
    {
        out << "<";
        for (int i = 0; i < N; ++i)
            out << (i ? ", " : "") << v[i];
        out << ">";
    }

    // The index first, then the vector; out of range for any index not below N.
    static int index(const Node& node, Thread& thread)
    {
        // As unsigned, -1 becomes 4294967295, so one comparison rejects negative and too large
        // indexes alike.
        const auto i = uint32_t(node.arg(1)->evalAs<int32_t>(thread));
        if (i >= uint32_t(N)) throw OutOfRangeException(thread, nullptr);
        return int(i);
    }
    static float indexValue(const Node& node, Thread& thread)
    {
        // The index is checked before the vector is evaluated, so a bad index throws without
        // running the vector expression's side effects.
        const int i = index(node, thread);
        return node.arg(0)->evalAs<V<N>>(thread)[i];
    }
    static void* indexReference(const Node& node, Thread& thread)
    {
        const int i = index(node, thread);
        // The components lie one after another as floats, so adding i to the address reaches
        // component i, and a script can assign through the result.
        return static_cast<float*>(node.arg(0)->evalAs<void*>(thread)) + i;
    }
    static V<N> conditional(const Node& node, Thread& thread)
    {
        // Just the chosen branch is evaluated; a native function would have received both values
        // already computed.
        return node.arg(0)->evalAs<bool>(thread) ? node.arg(1)->evalAs<V<N>>(thread)
                                                 : node.arg(2)->evalAs<V<N>>(thread);
    }
    // Only the first pair is evaluated and stored.
    static void* assignFirst(const Node& node, Thread& thread)
    {
        void* at = node.arg(0)->evalAs<void*>(thread);
        const V<N> value = node.arg(1)->evalAs<V<N>>(thread);
        std::memcpy(at, &value, sizeof value);
        return at;
    }
};

const MachineRep* representation(int n)
{
    // Any size other than 4 or 3 gets the two-component representation, so a new size needs its
    // own case here.
    return n == 4 ? Vector4FloatRep::_rep : n == 3 ? Vector3FloatRep::_rep : Vector2FloatRep::_rep;
}

} // namespace

template <int N>
VectorType<N>::VectorType(Context* context, const char* name, const Type* componentType)
    : PrimitiveType(context, name, representation(N)), m_componentType(componentType)
{
}

template <int N>
void VectorType<N>::load()
{
    using O = Ops<N>;
    using F = Function;
    Context* c = context();
    Symbol* enclosing = scope() ? scope() : c->globalModule();
    const std::string T = name().isNull() ? std::string() : name().str();
    const std::string Tr = T + "&";
    const std::string C = m_componentType->name().str();
    const std::string Cr = C + "&";
    // The argument types must be std::string because c_str is called on them, which is why names
    // such as "bool" are wrapped below.
    auto declare = [&](Symbol* into, const char* name, NodeFunc func, unsigned attributes, const std::string& result,
                       auto... args) {
        into->addSymbol(new Function(c, name, func, attributes, F::DeclReturn, result.c_str(), F::DeclArgs,
                                     args.c_str()..., F::DeclEnd));
    };
    const char* letters = "xyzw";
    for (int i = 0; i < N; ++i)
    {
        const char member[2] = {letters[i], '\0'};
        // The component's number serves as its position: in a three-component vector x, y and z
        // get 0, 1 and 2.
        addSymbol(new MemberVariable(c, member, C.c_str(), i, false, MemberVariable::Attribute(3)));
        // Reached when there is a third component, so two-component vectors get neither this
        // constructor nor cross.
        if (i == 2)
        {
            declare(enclosing, T.c_str(), nativeNode<O::three>(), 0x60, T, C, C, C);
            declare(enclosing, "cross", nativeNode<O::cross>(), 0x60, T, T, T);
        }
        if (i == 3) declare(enclosing, T.c_str(), nativeNode<O::four>(), 0x60, T, C, C, C, C);
    }
    enclosing->addSymbol(new ReferenceType(c, Tr.c_str(), this));
    declare(enclosing, T.c_str(), nativeNode<O::zero>(), 0x60, T);
    declare(enclosing, T.c_str(), nodeFunc(&NativeCall<O::deref>::node), 0x68, T, Tr);
    declare(enclosing, T.c_str(), nativeNode<O::two>(), 0x60, T, C, C);
    declare(enclosing, T.c_str(), nativeNode<O::one>(), 0x68, T, C);
    declare(enclosing, "+", nativeNode<O::add>(), 0x65, T, T, T);
    declare(enclosing, "-", nativeNode<O::sub>(), 0x61, T, T, T);
    declare(enclosing, "-", nativeNode<O::negate>(), 0x61, T, T);
    declare(enclosing, "*", nativeNode<O::mult>(), 0x65, T, T, T);
    declare(enclosing, "/", nativeNode<O::div>(), 0x61, T, T, T);
    // Written out because declare has no place for the optional part of the signature.
    enclosing->addSymbol(new Function(c, "__assign", nodeFunc(O::assignFirst), 0x3, F::DeclReturn, "void",
                                      F::DeclArgs, Tr.c_str(), T.c_str(), F::DeclOptional, "??+", F::DeclEnd));
    declare(enclosing, "=", nativeNode<O::template assign<O::second>>(), 0x3, Tr, Tr, T);
    declare(enclosing, "+=", nativeNode<O::template assign<O::add>>(), 0x3, Tr, Tr, T);
    declare(enclosing, "-=", nativeNode<O::template assign<O::sub>>(), 0x3, Tr, Tr, T);
    declare(enclosing, "*=", nativeNode<O::template assign<O::mult>>(), 0x3, Tr, Tr, T);
    declare(enclosing, "/=", nativeNode<O::template assign<O::div>>(), 0x3, Tr, Tr, T);
    declare(enclosing, "?:", nodeFunc(O::conditional), 0x61, T, std::string("bool"), T, T);
    declare(enclosing, "print", nativeNode<O::print>(), 0, std::string("void"), T);
    declare(enclosing, "==", nativeNode<O::equals>(), 0x65, std::string("bool"), T, T);
    declare(enclosing, "!=", nativeNode<O::notEquals>(), 0x65, std::string("bool"), T, T);
    declare(enclosing, "dot", nativeNode<O::dot>(), 0x60, C, T, T);
    declare(enclosing, "mag", nativeNode<O::mag>(), 0x60, C, T);
    declare(enclosing, "normalize", nativeNode<O::normalize>(), 0x60, T, T);
    // Two versions of "[]" belong to the type itself: this one reads a component from a value, the
    // next gives a reference into a variable.
    declare(this, "[]", nodeFunc(O::indexValue), 0x60, C, T, std::string("int"));
    declare(this, "[]", nodeFunc(O::indexReference), 0x60, Cr, Tr, std::string("int"));
}

template <int N>
Object* VectorType<N>::newObject() const
{
    return newBoxedValue(this);
}

template <int N>
Value VectorType<N>::nodeEval(const Node* node, Thread& thread) const
{
    return Value::holding(node->evalAs<V<N>>(thread));
}

template <int N>
void VectorType<N>::nodeEval(void* out, const Node* node, Thread& thread) const
{
    // Evaluated in full before the copy, so out keeps its old contents if the node throws.
    const V<N> value = node->evalAs<V<N>>(thread);
    std::memcpy(out, &value, sizeof value);
}

template <int N>
void VectorType<N>::outputValue(std::ostream& out, const Value& value, bool) const
{
    // Takes the vector from the first bytes of the Value, so it must hold a vector of this very
    // size.
    V<N> v;
    std::memcpy(&v, &value, sizeof v);
    Ops<N>::write(out, v);
}

template <int N>
void VectorType<N>::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const
{
    V<N> v = filled<N>(0.0f);
    // A null address prints as zeros, for example <0, 0, 0>.
    if (valuePointer) std::memcpy(&v, valuePointer, sizeof v);
    Ops<N>::write(out, v);
}

// The member bodies are in this source file, so other sources can link against these sizes and no
// more.
template class VectorType<2>;
template class VectorType<3>;
template class VectorType<4>;

namespace {

template <int N>
const Type* madeOnce(const Type*& cache, Context* context, const char* name, const Type* component)
{
    if (!cache)
    {
        auto* type = new VectorType<N>(context, name, component);
        // Filled before the symbol is added, so a request for the same type during that step would
        // find this one instead of making a second.
        cache = type;
        context->globalModule()->addSymbol(type);
    }
    return cache;
}

} // namespace

const Type* VectorTypeModifier::transform(const Type* type, Context* context) const
{
    auto* c = dynamic_cast<QzLangContext*>(context);
    if (!c || !type) return nullptr;
    // Lives until the function returns, so it also covers making and adding the type in madeOnce.
    const ArchivingPaused paused(c);
    // Compares type pointers, which relies on arrayType giving the same object for the same
    // arguments. The name must match the one that the string conversions use in their signatures.
    if (type == c->arrayType(c->floatType, 1, 4)) return madeOnce<4>(m_vector4, c, "vector float[4]", c->floatType);
    if (type == c->arrayType(c->floatType, 1, 3)) return madeOnce<3>(m_vector3, c, "vector float[3]", c->floatType);
    if (type == c->arrayType(c->floatType, 1, 2)) return madeOnce<2>(m_vector2, c, "vector float[2]", c->floatType);
    // Any other type, such as a float array of five, has no vector form.
    return nullptr;
}

} // namespace Qz
