#ifndef QZ_EXEC_VALUE_H
#define QZ_EXEC_VALUE_H

#include <cstdint>
#include <cstring>

namespace Qz {

class Type;

// One language value: an untagged 16-byte cell. Which member is meaningful
// follows from the static type of the place that holds it.
union Value
{
    float _float;
    double _double;
    int32_t _int;
    int64_t _int64;
    int16_t _short;
    int8_t _char;
    bool _bool;
    void* _Pointer;
    float _Vector[4];
    unsigned char _bytes[16];

    // The zero value.
    Value() { std::memset(_bytes, 0, sizeof _bytes); }

    // A cell whose first sizeof(T) bytes hold `x`, the rest zero. Made of two
    // whole words, so that the cell travels in registers, and a reader of its
    // words never waits on narrower stores that it straddles.
    template <typename T>
    static Value holding(const T& x)
    {
        static_assert(sizeof(T) <= 16, "a value fits a cell");
        uint64_t words[2] = {0, 0};
        std::memcpy(words, &x, sizeof x);
        Value v;
        std::memcpy(v._bytes, words, sizeof words);
        return v;
    }
};

static_assert(sizeof(Value) == 16, "a value is a 16-byte cell");

// A value with the type that says how to read it.
struct TypedValue
{
    Value value;
    const Type* type = nullptr;
};

} // namespace Qz

#endif
