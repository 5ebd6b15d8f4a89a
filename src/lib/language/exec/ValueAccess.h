#ifndef QZ_EXEC_VALUEACCESS_H
#define QZ_EXEC_VALUEACCESS_H

#include "core/Variable.h"
#include "exec/Exception.h"
#include "exec/Node.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"

#include <cstdint>
#include <cstring>

// Where the value-access node functions find their storage. Each is a few
// loads; the node's symbol is the variable or member whose address (slot,
// global index, element number) or field offset they use.
namespace Qz::ValueAccess {

// The native value stored at p.
template <typename T>
T load(const void* p)
{
    T value;
    std::memcpy(&value, p, sizeof value);
    return value;
}

// A stored bool is one byte; any byte other than 0 reads as true, so a byte
// written through another kind never yields a bool that is neither.
template <>
inline bool load<bool>(const void* p)
{
    uint8_t byte;
    std::memcpy(&byte, p, 1);
    return byte != 0;
}

inline int32_t addressOf(const Node& node) { return static_cast<const Variable*>(node.symbol)->address(); }

// The variable's slot in the current frame; the index is 32-bit signed, as
// the stack's bound is.
inline Value* stackCell(const Node& node, Thread& thread)
{
    const int32_t index = int32_t(uint32_t(addressOf(node)) + uint32_t(thread.framePointer));
    return &thread.stack[size_t(index)];
}

inline Value* globalCell(const Node& node, Thread& thread)
{
    return &thread.process->globals[size_t(int64_t(addressOf(node)))];
}

[[noreturn]] void throwNilObject(Thread& thread);

// The field of the object that argument 0 yields, counted after its type word.
inline void* classField(const Node& node, Thread& thread)
{
    auto* object = static_cast<char*>(node.arg(0)->evalAs<void*>(thread));
    if (!object) throwNilObject(thread);
    return object + sizeof(void*) + static_cast<const MemberVariable*>(node.symbol)->offset();
}

// The element of the vector that argument 0 refers to.
inline float* vectorElement(const Node& node, Thread& thread)
{
    return static_cast<float*>(node.arg(0)->evalAs<void*>(thread)) + addressOf(node);
}

} // namespace Qz::ValueAccess

#endif
