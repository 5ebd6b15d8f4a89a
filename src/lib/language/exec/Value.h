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
