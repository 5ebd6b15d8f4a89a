// Backtraces and the machine state of a thread. Built without the sanitizers'
// type checks: the plausibility tests read words that may turn out not to be
// symbols or nodes at all.
#include "exec/Thread.h"

#include "core/Context.h"
#include "core/Function.h"
#include "core/Symbol.h"
#include "exec/QzProcess.h"

#include <mach/mach.h>

#include <cstdio>
#include <vector>

namespace Qz {

namespace {

// The collector's block sizes of the three node kinds, learned once by
// allocating one block of each.
struct NodeSizes
{
    size_t plain;
    size_t data;
    size_t annotated;
    // Where the Node part of an annotated node starts in its block.
    size_t annotatedNodeOffset;

    bool isNodeSize(size_t size) const { return size == plain || size == data || size == annotated; }
};

const NodeSizes& nodeSizes()
{
    static const NodeSizes sizes = [] {
        Node* plain = new Node();
        DataNode* data = new DataNode(nullptr, nullptr);
        AnnotatedNode* annotated = new AnnotatedNode();
        const auto start = reinterpret_cast<const char*>(GC_base(annotated));
        const auto part = reinterpret_cast<const char*>(static_cast<Node*>(annotated));
        return NodeSizes{GC_size(GC_base(plain)), GC_size(GC_base(data)), GC_size(GC_base(annotated)),
                         size_t(part - start)};
    }();
    return sizes;
}

// The upper end of the calling system thread's stack.
uintptr_t stackTop()
{
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) != 0) return 0;
    void* low = nullptr;
    size_t size = 0;
    pthread_attr_getstack(&attributes, &low, &size);
    pthread_attr_destroy(&attributes);
    return reinterpret_cast<uintptr_t>(low) + size;
}

} // namespace

bool Thread::isSymbol(const void* address) const
{
    if (!address) return true;
    void* base = GC_base(const_cast<void*>(address));
    if (base != address || GC_size(base) < sizeof(Symbol)) return false;
    const auto* symbol = static_cast<const Symbol*>(address);
    // The context's address alone is no proof: a deleted context's words
    // may meet a context made later where it was.
    if (symbol->context() != process->context || symbol->contextSerial() != process->context->serial()) return false;
    if (!symbol->scope()) return symbol == process->context->globalModule();
    if (!isSymbol(symbol->scope()) || !isSymbol(symbol->nextOverload())) return false;
    if (void* table = GC_base(symbol->table()))
    {
        void* name = GC_base(const_cast<void*>(symbol->name().pointer()));
        if (GC_size(table) < 16 || !name || GC_size(name) < 32) return false;
    }
    return true;
}

bool Thread::isNode(const void* address, int depth) const
{
    void* base = GC_base(const_cast<void*>(address));
    if (!base) return false;
    const size_t size = GC_size(base);
    if (size < sizeof(Node)) return false;
    // A node starts its block, or is the Node part of an annotated node.
    const NodeSizes& sizes = nodeSizes();
    if (address != base &&
        !(size == sizes.annotated && address == static_cast<const char*>(base) + sizes.annotatedNodeOffset))
        return false;
    const auto* node = static_cast<const Node*>(address);
    if (!isSymbol(node->symbol)) return false;
    void* args = GC_base(node->argv);
    if (!args || depth == 0) return true;
    const size_t capacity =
        (GC_size(args) - size_t(reinterpret_cast<char*>(node->argv) - static_cast<char*>(args))) / sizeof(Node*);
    for (size_t i = 0; i < capacity; ++i)
    {
        if (!node->argv[i]) return true;
        if (!isNode(node->argv[i], depth - 1)) return false;
    }
    return false;
}

// Scans the native stack, which holds poisoned and unused words, for the
// node and thread words that node functions keep side by side (NodeFrame).
__attribute__((no_sanitize_address)) void Thread::backtrace(Backtrace& frames) const
{
    if (!nativeStackBase || !process) return;
    const uintptr_t from = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
    // Only the stack of the calling system thread, from here up to where go began.
    if (nativeStackBase < from || nativeStackBase >= stackTop()) return;

    const NodeSizes& sizes = nodeSizes();
    // The stack words that hold the thread or a call node.
    std::vector<const void* const*> recorded;
    for (auto word = reinterpret_cast<const void* const*>(from); reinterpret_cast<uintptr_t>(word) <= nativeStackBase;
         ++word)
    {
        const void* value = *word;
        if (value == this)
        {
            recorded.push_back(word);
            continue;
        }
        void* base = GC_base(const_cast<void*>(value));
        if (!base || !sizes.isNodeSize(GC_size(base)) || !isNode(value, 1)) continue;
        if (dynamic_cast<const Function*>(static_cast<const Node*>(value)->symbol)) recorded.push_back(word);
    }

    // Only a node with the thread in the very next word is a node function's
    // pair: registers that callees save hold their callers' nodes and threads
    // too, and such a node paired with a later thread word would list a
    // caller among its callees.
    const Node* last = nullptr;
    for (size_t i = 0; i + 1 < recorded.size(); ++i)
    {
        const void* value = *recorded[i];
        if (value == this || !value || recorded[i + 1] != recorded[i] + 1 || *recorded[i + 1] != this ||
            !isNode(value, 1))
            continue;
        const auto* node = static_cast<const Node*>(value);
        if (node == last) continue;
        BackTraceFrame frame;
        frame.node = node;
        frame.symbol = node->symbol;
        frames.push_back(frame);
        last = node;
    }

    if (!process->context->annotate()) return;
    for (BackTraceFrame& frame : frames)
    {
        const auto* function = dynamic_cast<const Function*>(frame.symbol);
        if (!function || function->isDataNode()) continue;
        void* base = GC_base(const_cast<Node*>(frame.node));
        if (GC_size(base) != sizes.annotated || frame.node != static_cast<const void*>(static_cast<char*>(base) +
                                                                                       sizes.annotatedNodeOffset))
            continue;
        const auto* annotated = static_cast<const AnnotatedNode*>(frame.node);
        frame.linenum = annotated->linenum;
        frame.charnum = annotated->charnum;
        frame.sourceFileName = annotated->sourceFileName.isNull() ? "" : annotated->sourceFileName.c_str();
    }
}

size_t Thread::threadStateSize() const { return ARM_THREAD_STATE64_COUNT * sizeof(natural_t); }

void* Thread::threadState()
{
    if (!keepRunning) return nullptr;
    mach_msg_type_number_t count = ARM_THREAD_STATE64_COUNT;
    if (thread_get_state(pthread_mach_thread_np(systemThread), ARM_THREAD_STATE64,
                         static_cast<thread_state_t>(machineState), &count) != KERN_SUCCESS)
    {
        std::fputs("Thread::threadState(): error obtaining thread state\n", stderr);
        return nullptr;
    }
    return machineState;
}

} // namespace Qz
