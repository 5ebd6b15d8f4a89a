#include "exec/Blocks.h"

#include "exec/Exception.h"
#include "exec/Thread.h"
#include "exec/Vector.h"

#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Qz {

namespace {

// The statements of a block node; the last one's value in its native type.
// A block of a value without statements has nothing to yield.
template <typename T>
__attribute__((always_inline)) inline T statements(const Node& node, Thread& thread)
{
    Node* const* statement = node.argv;
    if constexpr (std::is_void_v<T>)
    {
        if (statement)
            for (; *statement; ++statement)
                (*statement)->eval(thread);
    }
    else
    {
        if (!statement || !*statement) throwUntypedNode();
        for (; statement[1]; ++statement)
            (*statement)->eval(thread);
        return (*statement)->evalAs<T>(thread);
    }
}

// A negative size from a damaged tree opens an empty frame, as an
// activation's does.
size_t frameSizeOf(const Node& node)
{
    int32_t slots;
    std::memcpy(&slots, static_cast<const DataNode&>(node).data._bytes, sizeof slots);
    return slots > 0 ? size_t(slots) : 0;
}

} // namespace

template <typename T>
T Blocks<T>::simpleBlock(const Node& node, Thread& thread)
{
    return statements<T>(node, thread);
}

// The statements between `enter` and `leave`; the record is restored when an
// error passes.
template <typename T, typename Enter, typename Leave>
__attribute__((always_inline)) inline T guardedStatements(const Node& node, Thread& thread,
                                                          const Thread::StackRecord& record, Enter enter, Leave leave)
{
    try
    {
        enter();
        if constexpr (std::is_void_v<T>)
        {
            statements<T>(node, thread);
            leave();
        }
        else
        {
            const T result = statements<T>(node, thread);
            leave();
            return result;
        }
    }
    catch (...)
    {
        record.restore();
        throw;
    }
}

template <typename T>
T Blocks<T>::frameBlock(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const Thread::StackRecord record(thread);
    return guardedStatements<T>(
        node, thread, record, [&] { thread.newStackFrame(frameSizeOf(node)); }, [&] { record.restore(); });
}

// Neither a failed pattern nor an error leaves the block's jump point on the
// thread, where a later pattern failure would land in a frame long gone.
template <typename T>
T Blocks<T>::patternBlock(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const Thread::StackRecord record(thread);
    thread.jumpPointBegin(Thread::JumpPatternFail);
    if (qzSetJump(thread.jumpPoint()))
    {
        record.restore();
        throw PatternFailedException(nullptr);
    }
    return guardedStatements<T>(
        node, thread, record, [] {}, [&] { thread.jumpPointEnd(); });
}

template struct Blocks<void>;
template struct Blocks<float>;
template struct Blocks<double>;
template struct Blocks<int32_t>;
template struct Blocks<int64_t>;
template struct Blocks<int16_t>;
template struct Blocks<int8_t>;
template struct Blocks<bool>;
template struct Blocks<void*>;
template struct Blocks<Vector<float, 4>>;
template struct Blocks<Vector<float, 3>>;
template struct Blocks<Vector<float, 2>>;

} // namespace Qz
