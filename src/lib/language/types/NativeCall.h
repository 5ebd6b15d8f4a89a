#ifndef QZ_TYPES_NATIVECALL_H
#define QZ_TYPES_NATIVECALL_H

#include "exec/Node.h"
#include "exec/Thread.h"

#include <tuple>
#include <utility>

namespace Qz {

// The node function of a compiled twin R twin(Thread&, A...): it evaluates
// the argument nodes in order, each once, as the twin's argument types, and
// returns what the twin does with them.
template <auto Twin>
struct NativeCall;

template <typename R, typename... A, R (*Twin)(Thread&, A...)>
struct NativeCall<Twin>
{
    static R node(const Node& node, Thread& thread) { return call(node, thread, std::index_sequence_for<A...>()); }

  private:
    template <size_t... I>
    static R call([[maybe_unused]] const Node& node, Thread& thread, std::index_sequence<I...>)
    {
        std::tuple<A...> args{node.arg(I)->template evalAs<A>(thread)...};
        return Twin(thread, std::get<I>(args)...);
    }
};

// The node function of a twin, for a declaration.
template <auto Twin>
NodeFunc nativeNode()
{
    return nodeFunc(&NativeCall<Twin>::node);
}

} // namespace Qz

#endif
