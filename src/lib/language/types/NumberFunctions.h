#ifndef QZ_TYPES_NUMBERFUNCTIONS_H
#define QZ_TYPES_NUMBERFUNCTIONS_H

#include "core/Context.h"
#include "exec/Node.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "types/Arithmetic.h"

#include <cstdint>
#include <ostream>
#include <type_traits>

// The node functions and compiled twins of the number types, one template per
// operation over the type T that the language computes in. A node function
// evaluates its arguments in order, each once; its twin takes the evaluated
// values and computes the same result.
namespace Qz::Numbers {

// How values of T travel between node functions: as their representation's
// native type (a byte as the 8-bit char representation's signed char).
template <typename T>
using Native = std::conditional_t<std::is_same_v<T, uint8_t>, int8_t, T>;

template <typename T>
T argument(const Node& node, size_t index, Thread& thread)
{
    return T(node.arg(index)->evalAs<Native<T>>(thread));
}

template <typename T>
Native<T>* reference(const Node& node, Thread& thread)
{
    return static_cast<Native<T>*>(node.arg(0)->evalAs<void*>(thread));
}

template <typename T>
struct Default
{
    static Native<T> node(const Node&, Thread&) { return 0; }
    static Native<T> twin() { return 0; }
};

template <typename T>
struct Dereference
{
    static Native<T> node(const Node& node, Thread& thread) { return *reference<T>(node, thread); }
    static Native<T> twin(Native<T>* at) { return *at; }
};

template <typename T, T (*Op)(T, T)>
struct Binary
{
    static Native<T> node(const Node& node, Thread& thread)
    {
        const T a = argument<T>(node, 0, thread);
        const T b = argument<T>(node, 1, thread);
        return Native<T>(Op(a, b));
    }
    static Native<T> twin(Native<T> a, Native<T> b) { return Native<T>(Op(T(a), T(b))); }
};

template <typename T, T (*Op)(T)>
struct Unary
{
    static Native<T> node(const Node& node, Thread& thread) { return Native<T>(Op(argument<T>(node, 0, thread))); }
    static Native<T> twin(Native<T> a) { return Native<T>(Op(T(a))); }
};

// Shifts take a count of the same type.
template <typename T, T (*Op)(T, int64_t)>
struct Shift
{
    static Native<T> node(const Node& node, Thread& thread)
    {
        const T a = argument<T>(node, 0, thread);
        const T count = argument<T>(node, 1, thread);
        return Native<T>(Op(a, int64_t(count)));
    }
    static Native<T> twin(Native<T> a, Native<T> count) { return Native<T>(Op(T(a), int64_t(T(count)))); }
};

template <typename T, bool (*Op)(T, T)>
struct Compare
{
    static bool node(const Node& node, Thread& thread)
    {
        const T a = argument<T>(node, 0, thread);
        const T b = argument<T>(node, 1, thread);
        return Op(a, b);
    }
    static bool twin(Native<T> a, Native<T> b) { return Op(T(a), T(b)); }
};

// "=" and the compound assignments: the reference first, then the value.
template <typename T, T (*Op)(T, T)>
struct Assign
{
    static void* node(const Node& node, Thread& thread)
    {
        Native<T>* at = reference<T>(node, thread);
        const T value = argument<T>(node, 1, thread);
        *at = Native<T>(Op(T(*at), value));
        return at;
    }
    static Native<T>* twin(Native<T>* at, Native<T> value)
    {
        *at = Native<T>(Op(T(*at), T(value)));
        return at;
    }
};

// "++" and "--" through a reference: the new value, or with `post` the old one.
template <typename T, int delta, bool post>
struct Step
{
    static Native<T> node(const Node& node, Thread& thread) { return twin(reference<T>(node, thread)); }
    static Native<T> twin(Native<T>* at)
    {
        const T old = T(*at);
        const T changed = Arithmetic::add<T>(old, T(delta));
        *at = Native<T>(changed);
        return Native<T>(post ? old : changed);
    }
};

// "?:": the condition, then only the chosen branch.
template <typename T>
struct Conditional
{
    static Native<T> node(const Node& node, Thread& thread)
    {
        return node.arg(0)->evalAs<bool>(thread) ? node.arg(1)->evalAs<Native<T>>(thread)
                                                 : node.arg(2)->evalAs<Native<T>>(thread);
    }
    static Native<T> twin(bool condition, Native<T> chosen, Native<T> other) { return condition ? chosen : other; }
};

template <typename To, typename From, To (*Convert)(From)>
struct Conversion
{
    static Native<To> node(const Node& node, Thread& thread)
    {
        return Native<To>(Convert(argument<From>(node, 0, thread)));
    }
    static Native<To> twin(Native<From> value) { return Native<To>(Convert(From(value))); }
};

// "print": "PRINT: " and the value as the stream writes it, on its own line.
template <typename T>
struct Print
{
    static void node(const Node& node, Thread& thread) { twin(thread, argument<T>(node, 0, thread)); }
    static void twin(Thread& thread, T value)
    {
        std::ostream& out = thread.process->context->outputStream();
        out << "PRINT: " << value << "\n";
        out.flush();
    }
};

template <typename T>
T identity(T value)
{
    return value;
}
template <typename T>
T second(T, T b)
{
    return b;
}
template <typename T>
T bitOr(T a, T b)
{
    return T(a | b);
}
template <typename T>
T bitAnd(T a, T b)
{
    return T(a & b);
}
template <typename T>
T bitXor(T a, T b)
{
    return T(a ^ b);
}
template <typename T>
T bitNot(T a)
{
    return T(~a);
}
template <typename T>
bool equal(T a, T b)
{
    return a == b;
}
template <typename T>
bool notEqual(T a, T b)
{
    return a != b;
}
template <typename T>
bool greaterEqual(T a, T b)
{
    return a >= b;
}
template <typename T>
bool lessEqual(T a, T b)
{
    return a <= b;
}
template <typename T>
bool less(T a, T b)
{
    return a < b;
}
template <typename T>
bool greater(T a, T b)
{
    return a > b;
}

// Conversions between the number types.
template <typename To, typename From>
To widen(From value)
{
    return To(value);
}
template <typename To, typename From>
To narrow(From value)
{
    return Arithmetic::lowBits<To>(value);
}
template <typename To, typename From>
To saturate(From value)
{
    return Arithmetic::saturate<To>(value);
}
// Saturated to 32 bits first, then the low bits.
template <typename To, typename From>
To saturateThenNarrow(From value)
{
    return Arithmetic::lowBits<To>(Arithmetic::saturate<int32_t>(value));
}
// To the nearest float; beyond its range an infinity, as the hardware rounds.
float roundToFloat(double value);

} // namespace Qz::Numbers

#endif
