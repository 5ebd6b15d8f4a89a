#include "exec/Node.h"

#include "core/Symbol.h"
#include "core/Type.h"
#include "exec/Exception.h"
#include "exec/GarbageCollector.h"

#include <cstdio>
#include <cstring>

namespace Qz {

void* Node::operator new(size_t bytes)
{
    void* p = GC_MALLOC(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void Node::init(int argc, NodeFunc f, const Symbol* s)
{
    if (argc > 0)
    {
        const size_t bytes = (size_t(argc) + 1) * sizeof(Node*);
        argv = static_cast<Node**>(GarbageCollector::allocate(bytes));
        if (!argv) throw std::bad_alloc();
        std::memset(argv, 0, bytes);
    }
    else
        argv = nullptr;
    symbol = s;
    func = f;
}

// The stores are volatile so that they are not dropped as stores to objects whose life ends.
Node::~Node()
{
    if (!argv) return;
    for (Node** a = argv; *a; ++a)
    {
        (*a)->~Node();
        *const_cast<Node* volatile*>(a) = nullptr;
    }
    *const_cast<Node** volatile*>(&argv) = nullptr;
}

const Type* Node::type() const { return symbol ? symbol->nodeReturnType(this) : nullptr; }

size_t Node::numArgs() const
{
    size_t n = 0;
    if (argv)
        while (argv[n])
            ++n;
    return n;
}

void Node::setArgs(Node* const* nodes, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        argv[i] = nodes[i];
}

void throwUntypedNode() { throw UnresolvableSymbolException(nullptr); }

void Node::markChangeEnd()
{
    if (argv)
        for (Node** a = argv; *a; ++a)
            (*a)->markChangeEnd();
    GarbageCollector::endChangeStubborn(this);
}

const char* Node::mangledId() const
{
    char* text = static_cast<char*>(GC_MALLOC_ATOMIC(80));
    if (!text) throw std::bad_alloc();
    std::snprintf(text, 80, "n%zx", reinterpret_cast<size_t>(this) >> 4);
    return text;
}

AnnotatedNode::~AnnotatedNode()
{
    // Poisons the source name (one pointer) so a stale use shows; a volatile
    // store, not dropped as a store to an object whose life ends.
    static_assert(sizeof(Name) == sizeof(void*), "a name is one pointer");
    *reinterpret_cast<const void* volatile*>(&sourceFileName) = reinterpret_cast<const void*>(uintptr_t(0xdeadbeef));
}

} // namespace Qz
