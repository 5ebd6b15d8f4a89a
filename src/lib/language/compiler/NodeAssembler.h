#ifndef QZ_COMPILER_NODEASSEMBLER_H
#define QZ_COMPILER_NODEASSEMBLER_H

#include "core/Name.h"
#include "exec/Collector.h"

#include <cstdarg>
#include <cstdint>
#include <map>
#include <vector>

namespace Qz {

class Context;
class Function;
class Node;
class Object;
class Process;
class Symbol;
class SymbolicConstant;
class Thread;
class Type;

// Builds the evaluation trees of one compilation: the parser, the archive
// reader and the specialiser drive it. It keeps the scope stack that names
// are looked up in, the lists under construction, the source position that
// reports carry and the error flag that fails the compilation at its end.
class NodeAssembler
{
  public:
    // One entry of the scope stack. A transparent entry (declaration false)
    // makes a scope's names visible without receiving declarations.
    struct ScopeState
    {
        // Ordered by the names' text.
        struct TextOrder
        {
            bool operator()(Name a, Name b) const { return a.str() < b.str(); }
        };
        using DocumentationMap = std::map<Name, Object*, TextOrder, GCAllocator<std::pair<const Name, Object*>>>;

        static void* operator new(size_t bytes);
        static void operator delete(void*) {}

        Symbol* symbol;
        bool declaration;
        DocumentationMap documentation;
        ScopeState* parent;

        // "scope:" and one line per entry up to the root, on standard output.
        void show() const;
    };

    // A view of one of the assembler's shared vectors: the elements start,
    // start + stride, ... up to the vector's end. Lists under construction lie
    // one after the other at the end of the vector.
    template <typename T>
    struct List
    {
        using Vector = std::vector<T, GCAllocator<T>>;

        Vector* vector = nullptr;
        uint64_t start = 0;
        int32_t stride = 1;

        size_t size() const
        {
            if (!vector || stride <= 0 || vector->size() <= start) return 0;
            return (vector->size() - start) / size_t(stride);
        }
        T& operator[](size_t i) const { return (*vector)[start + i * size_t(stride)]; }
    };
    using NodeList = List<Node*>;
    using SymbolList = List<Symbol*>;
    using NameList = List<Name>;

    NodeAssembler(Context* context, Process* process, Thread* thread);
    ~NodeAssembler();
    NodeAssembler(const NodeAssembler&) = delete;
    NodeAssembler& operator=(const NodeAssembler&) = delete;

    Context* context() const { return m_context; }
    Process* process() const { return m_process; }
    Thread* thread() const { return m_thread; }

    // Scopes.
    void pushScope(Symbol* symbol, bool declaration);
    // Drops the transparent entries on top and then one more; never the root.
    void popScope();
    void popScopeToRoot();
    void setScope(const ScopeState* state);
    ScopeState* scopeState() const { return m_scope; }
    // The innermost scope that takes declarations, or null.
    Symbol* scope() const;
    // The innermost declaration scope that is not a namespace, or null.
    Symbol* nonAnonymousScope() const;
    // Pushes the module of that name in the current scope, made when missing.
    void pushModuleScope(Name name);
    // Documentation waiting for the name (else for the next symbol declared),
    // taken out of its map; null when none.
    Object* retrieveDocumentation(Name name);
    // The scope a qualified name is being read in ("a." before "b"), or null.
    Symbol* prefixScope() const { return m_prefixScope; }
    void setPrefixScope(Symbol* scope) { m_prefixScope = scope; }

    // The type stack of declarations being read.
    void pushType(const Type* type);
    const Type* popType();
    const Type* topType() const;

    // Lists.
    NodeList newNodeList(Node* node);
    NodeList newNodeList(const std::vector<Node*>& nodes);
    NodeList emptyNodeList();
    NodeList newNodeListFromArgs(Node* node);
    void insertNodeAtFront(NodeList list, Node* node);
    void removeNodeList(NodeList list);
    bool containsNoOps(NodeList list) const;
    SymbolList newSymbolList(Symbol* symbol);
    SymbolList emptySymbolList();
    void insertSymbolAtFront(SymbolList list, Symbol* symbol);
    void removeSymbolList(SymbolList list);
    NameList newNameList(Name name);
    NameList emptyNameList();
    void removeNameList(NameList list);

    // Nodes.
    Node* newNode(const Function* function, int argc);
    Node* constant(const Type* type);
    Node* constant(const SymbolicConstant* symbolicConstant);

    // Reports: "source, line L, char C: message" on the context's error
    // stream; an error also sets the error flag.
    void reportError(const char* message);
    void reportWarning(const char* message);
    void reportError(const Node* node, const char* message);
    void reportWarning(const Node* node, const char* message);
    void freportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void freportWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void freportError(const Node* node, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void freportWarning(const Node* node, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The formatted forms' common part, cut at 255 characters.
    void vreport(const Node* node, bool error, const char* format, va_list args)
        __attribute__((format(printf, 4, 0)));
    bool errorReported() const { return m_error; }

    // The source position, kept up to date by the scanner.
    void setSourceName(const char* name);
    Name sourceName() const { return m_sourceName; }
    void setLine(int line);
    void addLine(int n);
    void setChar(int column);
    void addChar(int n);
    int line() const { return m_line; }
    int column() const { return m_char; }

    // Makes the node the process's root; ParseSyntaxException after any
    // error, with the root released.
    void setProcessRoot(Node* root);
    // True once this compilation has set a root: an entry point evaluates
    // only a tree it compiled itself.
    bool setRoot() const { return m_rootSet; }

    // "stack = (N)" and each node's symbol and address, on standard output.
    void dumpNodeStack() const;

  private:
    template <typename T>
    static List<T> listFrom(std::vector<T, GCAllocator<T>>& vector, uint64_t start);
    template <typename T>
    static void insertAtFront(List<T> list, T value);
    template <typename T>
    static void truncate(List<T> list);
    void report(const Node* node, const char* message, bool error);

    Context* m_context;
    Process* m_process;
    Thread* m_thread;
    bool m_ownsThread;
    bool m_error = false;
    bool m_rootSet = false;
    ScopeState* m_root;
    ScopeState* m_scope;
    Symbol* m_prefixScope = nullptr;
    NodeList::Vector m_nodes;
    SymbolList::Vector m_symbols;
    NameList::Vector m_names;
    std::vector<const Type*, GCAllocator<const Type*>> m_types;
    Name m_sourceName;
    int m_line = 1;
    int m_char = 1;
};

using NodeList = NodeAssembler::NodeList;
using SymbolList = NodeAssembler::SymbolList;
using NameList = NodeAssembler::NameList;

} // namespace Qz

#endif
