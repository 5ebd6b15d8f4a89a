#ifndef QZ_EXEC_NODE_H
#define QZ_EXEC_NODE_H

#include "core/Name.h"
#include "exec/Value.h"

#include <cstddef>

namespace Qz {

class Node;
class Symbol;
class Thread;
class Type;

// A node's evaluation function, stored untyped. Its real form is
// R (*)(const Node&, Thread&), where R is the native type of the node's result kind.
using NodeFunc = void (*)();

template <typename R>
using TypedNodeFunc = R (*)(const Node&, Thread&);

template <typename R>
NodeFunc nodeFunc(TypedNodeFunc<R> f)
{
    return reinterpret_cast<NodeFunc>(f);
}

// The unit of executable code: the symbol it applies, the function that
// computes it and its argument nodes (null-terminated, or no array at all).
// Each node is a separate collected block of exactly its object size, which
// is how backtraces recognise nodes.
class Node
{
  public:
    Node() : symbol(nullptr), func(nullptr), argv(nullptr) {}
    Node(int argc, NodeFunc f, const Symbol* s) { init(argc, f, s); }
    ~Node();

    static void* operator new(size_t bytes);
    // Nodes die with the collector.
    static void operator delete(void*) {}

    void init(int argc, NodeFunc f, const Symbol* s);

    const Type* type() const;
    size_t numArgs() const;
    void setArgs(Node* const* nodes, size_t n);
    void setArg(Node* node, size_t index) { argv[index] = node; }
    Node* arg(size_t index) const { return argv[index]; }

    // Runs the node's function with the native result type R.
    template <typename R>
    R evalAs(Thread& thread) const
    {
        return reinterpret_cast<TypedNodeFunc<R>>(func)(*this, thread);
    }
    // Runs the node through its type, whose nodeEval calls the node's
    // function in its own native type. Inline: calls evaluate their arguments
    // this way.
    inline Value eval(Thread& thread) const;

    // Declares a finished tree immutable to the current allocation policy.
    void markChangeEnd();
    // "n" and the address shifted right by 4, in hexadecimal; collector-allocated.
    const char* mangledId() const;
    void deleteSelf() {}

    const Symbol* symbol;
    NodeFunc func;
    Node** argv;
};

// A node followed by one value: a constant, or per-node data.
class DataNode : public Node
{
  public:
    DataNode(int argc, NodeFunc f, const Symbol* s) : Node(argc, f, s) {}
    DataNode(Node** args, const Symbol* s) { symbol = s, func = nullptr, argv = args; }

    Value data;
};

// A node that records where in the source it came from.
class AnnotatedNode : public Node
{
  public:
    AnnotatedNode() : linenum(0), charnum(0) {}
    AnnotatedNode(int argc, NodeFunc f, const Symbol* s, unsigned short line, unsigned short column, Name source)
        : Node(argc, f, s), linenum(line), charnum(column), sourceFileName(source)
    {
    }
    virtual ~AnnotatedNode();

    unsigned short linenum;
    unsigned short charnum;
    Name sourceFileName;
};

// Kept by a node function in its own native frame: the node word, with the
// thread word right above it, where a backtrace scan of the native stack finds
// them whatever the optimiser did with the function's arguments. The empty asm
// reads both words, so the compiler stores them in the frame and keeps the
// slot for the whole scope: two stores per call, nothing more. No destructor,
// so jumps may cross it.
class NodeFrame
{
  public:
    NodeFrame(const Node& node, Thread& thread) : m_words{&node, &thread}
    {
        asm volatile("" : : "m"(m_words[0]), "m"(m_words[1]));
    }

  private:
    const void* m_words[2];
};

// A node whose symbol yields no type: UnresolvableSymbolException.
[[noreturn]] void throwUntypedNode();

} // namespace Qz

#include "core/Type.h"

namespace Qz {

Value Node::eval(Thread& thread) const
{
    const Type* resultType = symbol->nodeReturnType(this);
    if (__builtin_expect(!resultType, 0)) throwUntypedNode();
    return resultType->nodeEval(this, thread);
}

} // namespace Qz

#endif
