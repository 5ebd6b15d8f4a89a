/*
 * Keeps the working state from which evaluation trees are built: a linked stack of scopes, a type
 * stack, the lists under construction and the source position. Lists of one kind share a vector
 * and run to its end, so they nest: the one begun last must be finished and removed first, and
 * removing an earlier one drops those after it. The position is mirrored in the context's source
 * record. Errors are printed and noted in a flag while building goes on; setProcessRoot finally
 * accepts the tree or throws.
 */
#include "compiler/NodeAssembler.h"

#include "compiler/QzLangContext.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/Symbol.h"
#include "core/SymbolicConstant.h"
#include "core/Type.h"
#include "core/UnresolvedSymbol.h"
#include "exec/Exception.h"
#include "exec/MachineRep.h"
#include "exec/Node.h"
#include "exec/QzProcess.h"
#include "exec/StructuralFunctions.h"
#include "modules/Module.h"

#include <cstdarg>
#include <cstdio>
#include <iostream>
#include <new>

namespace Qz {

namespace {

// Room for one formatted report: longer texts are cut, never overrun.
constexpr size_t ReportRoom = 256;

// Symbols of one name form an overload chain. The walk starts at firstOverload(), so the head may
// be any link of it, and symbols of other kinds are skipped. A null head gives null.
template <typename Kind>
Kind* firstOfKind(Symbol* head)
{
    for (Symbol* s = head ? head->firstOverload() : nullptr; s; s = s->nextOverload())
        if (auto* kind = dynamic_cast<Kind*>(s)) return kind;
    return nullptr;
}

} // namespace

// Entries come from the garbage collector and are not deleted when popped: a placeholder may still
// hold one, and setScope can make it current again.
void* ScopeState::operator new(size_t bytes)
{
    void* p = GC_MALLOC(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void ScopeState::show() const
{
    std::cout << "scope:" << std::endl;
    for (const ScopeState* s = this; s; s = s->parent)
    {
        std::cout << "    " << (s->symbol ? s->symbol->fullyQualifiedName().str() : std::string());
        if (s->declaration) std::cout << "  declaration";
        std::cout << std::endl;
    }
}

NodeAssembler::NodeAssembler(Context* context, Process* process, Thread* thread)
    : m_context(context), m_process(process), m_thread(thread), m_ownsThread(thread == nullptr)
{
    // m_ownsThread was settled from the argument before this line, so a thread made here is
    // released by the destructor and a caller's thread is left alone.
    if (process && !thread) m_thread = process->newApplicationThread();
    // The root's null parent is what stops popScope from emptying the stack.
    m_root = new ScopeState{context->globalModule(), true, {}, nullptr};
    m_scope = m_root;
}

NodeAssembler::~NodeAssembler()
{
    if (m_ownsThread && m_process && m_thread) m_process->releaseApplicationThread(m_thread);
}

void NodeAssembler::pushScope(Symbol* symbol, bool declaration)
{
    m_scope = new ScopeState{symbol, declaration, {}, m_scope};
}

void NodeAssembler::popScope()
{
    while (!m_scope->declaration && m_scope->parent) m_scope = m_scope->parent;
    // With root, a declaration entry A and a transparent entry B on top, the loop passes B and
    // this step drops A, leaving the root. At the root itself nothing happens.
    if (m_scope->parent) m_scope = m_scope->parent;
}

void NodeAssembler::popScopeToRoot() { m_scope = m_root; }

// An entry links to its parents, so this one pointer restores a whole stack. The cast is needed
// because lookups later remove documentation from entries.
void NodeAssembler::setScope(const ScopeState* state) { m_scope = const_cast<ScopeState*>(state); }

Symbol* NodeAssembler::scope() const
{
    for (const ScopeState* s = m_scope; s; s = s->parent)
        if (s->declaration) return s->symbol;
    return nullptr;
}

// A declaration entry without a symbol ends the search with null; it is not passed over in favour
// of an outer scope.
Symbol* NodeAssembler::nonAnonymousScope() const
{
    for (const ScopeState* s = m_scope; s; s = s->parent)
        if (s->declaration && (!s->symbol || !dynamic_cast<Namespace*>(s->symbol))) return s->symbol;
    return nullptr;
}

void NodeAssembler::pushModuleScope(Name name)
{
    Symbol* into = scope();
    // Only a module counts as a match, so a function or variable of the same name does not prevent
    // a new module from being made.
    Module* module = into ? firstOfKind<Module>(into->findSymbol(name)) : nullptr;
    if (!module)
    {
        module = new Module(m_context, name.c_str());
        if (into) into->addSymbol(module);
        // Only a newly made module takes waiting documentation. The text leaves its map even when
        // there is no process to store it in.
        if (Object* documentation = retrieveDocumentation(name); documentation && m_process)
            m_process->documentation[module] = documentation;
    }
    pushScope(module, true);
}

Object* NodeAssembler::retrieveDocumentation(Name name)
{
    // The name is tried in every scope before the empty name is, so a text for "f" in an outer
    // scope wins over an unnamed one further in. Erasing the entry gives each text to one symbol
    // only.
    for (ScopeState* s = m_scope; s; s = s->parent)
    {
        auto it = s->documentation.find(name);
        if (it == s->documentation.end()) continue;
        Object* documentation = it->second;
        s->documentation.erase(it);
        return documentation;
    }
    // The size test ends the recursion: "f" falls back to "", and "" falls back to nothing.
    if (name.size() > 0) return retrieveDocumentation(m_context->internName(""));
    return nullptr;
}

void NodeAssembler::pushType(const Type* type) { m_types.push_back(type); }

const Type* NodeAssembler::popType()
{
    if (m_types.empty()) return nullptr;
    const Type* type = m_types.back();
    m_types.pop_back();
    return type;
}

const Type* NodeAssembler::topType() const { return m_types.empty() ? nullptr : m_types.back(); }

// The view holds the vector and an index, not an element pointer, so it stays valid when the
// vector reallocates and grows as elements are pushed.
template <typename T>
NodeAssembler::List<T> NodeAssembler::listFrom(std::vector<T, GCAllocator<T>>& vector, uint64_t start)
{
    List<T> list;
    list.vector = &vector;
    list.start = start;
    list.stride = 1;
    return list;
}

template <typename T>
void NodeAssembler::insertAtFront(List<T> list, T value)
{
    auto& v = *list.vector;
    const size_t stride = list.stride > 0 ? size_t(list.stride) : 1;
    // If the vector was cut below the list's start, empty elements fill the gap so that the start
    // is a valid position.
    if (v.size() < list.start) v.resize(list.start);
    v.push_back(T());
    while ((v.size() - list.start) % stride != 0) v.push_back(T());
    // Shifts from the back so that no element is overwritten before it is copied. With start 2 and
    // stride 1, inserting c into x y a b gives x y _ a b here, and the next line puts c at index
    // 2.
    for (size_t i = v.size() - 1; i >= list.start + stride; i -= stride) v[i] = v[i - stride];
    v[list.start] = value;
}

template <typename T>
void NodeAssembler::truncate(List<T> list)
{
    // Everything from the list's start to the vector's end goes, later lists included. A list
    // without a vector is ignored.
    if (list.vector) list.vector->resize(list.start);
}

NodeList NodeAssembler::newNodeList(Node* node)
{
    NodeList list = listFrom(m_nodes, m_nodes.size());
    m_nodes.push_back(node);
    return list;
}

NodeList NodeAssembler::newNodeList(const NodeVector& nodes)
{
    NodeList list = listFrom(m_nodes, m_nodes.size());
    m_nodes.insert(m_nodes.end(), nodes.begin(), nodes.end());
    return list;
}

NodeList NodeAssembler::emptyNodeList() { return listFrom(m_nodes, m_nodes.size()); }

// The argument pointers are copied, so changing the list leaves the node's own arguments as they
// were. A null node gives an empty list.
NodeList NodeAssembler::newNodeListFromArgs(Node* node)
{
    NodeList list = listFrom(m_nodes, m_nodes.size());
    for (size_t i = 0; node && i < node->numArgs(); ++i) m_nodes.push_back(node->argv[i]);
    return list;
}

void NodeAssembler::insertNodeAtFront(NodeList list, Node* node) { insertAtFront(list, node); }
void NodeAssembler::removeNodeList(NodeList list) { truncate(list); }

bool NodeAssembler::containsNoOps(NodeList list) const
{
    const auto* language = dynamic_cast<const QzLangContext*>(m_context);
    // Without a language context there is no no-op function and only null nodes count. The null
    // test below keeps nodes without a symbol from matching.
    const Symbol* noOp = language ? static_cast<const Symbol*>(language->noOpFunction) : nullptr;
    for (size_t i = 0; i < list.size(); ++i)
    {
        const Node* node = list[i];
        if (!node || (noOp && node->symbol == noOp)) return true;
    }
    return false;
}

SymbolList NodeAssembler::newSymbolList(Symbol* symbol)
{
    SymbolList list = listFrom(m_symbols, m_symbols.size());
    m_symbols.push_back(symbol);
    return list;
}

SymbolList NodeAssembler::emptySymbolList() { return listFrom(m_symbols, m_symbols.size()); }
void NodeAssembler::insertSymbolAtFront(SymbolList list, Symbol* symbol) { insertAtFront(list, symbol); }
void NodeAssembler::removeSymbolList(SymbolList list) { truncate(list); }

NameList NodeAssembler::newNameList(Name name)
{
    NameList list = listFrom(m_names, m_names.size());
    m_names.push_back(name);
    return list;
}

NameList NodeAssembler::emptyNameList() { return listFrom(m_names, m_names.size()); }
void NodeAssembler::removeNameList(NameList list) { truncate(list); }

Node* NodeAssembler::newNode(const Function* function, int argc)
{
    // Tested before annotation, so a data node function gets a DataNode even while the context
    // annotates.
    if (function->isDataNode())
        return new DataNode(argc, function->func(nullptr), function);
    if (m_context->annotate())
        return new AnnotatedNode(argc, function->func(nullptr), function, uint16_t(m_line), uint16_t(m_char),
                                 m_sourceName);
    return new Node(argc, function->func(nullptr), function);
}

Node* NodeAssembler::constant(const Type* type)
{
    // The type itself is the node's symbol, which is how isConstant recognises a constant; the
    // type's machine representation supplies the node function. The data is a default Value until
    // the caller stores one.
    auto* node = new DataNode(0, type->machineRep()->constant, type);
    node->data = Value();
    return node;
}

Node* NodeAssembler::constant(const SymbolicConstant* symbolicConstant)
{
    // The cast holds because constant(const Type*) makes nothing but DataNodes.
    auto* node = static_cast<DataNode*>(constant(symbolicConstant->type()));
    node->data = symbolicConstant->value();
    return node;
}

void NodeAssembler::report(const Node* node, const char* message, bool error)
{
    // The current source position is the fallback for reports without a node.
    Name source = m_sourceName;
    int line = m_line;
    int column = m_char;
    // Nodes are annotated while the context annotates, placeholders always.
    if (node && (m_context->annotate() || dynamic_cast<const UnresolvedSymbol*>(node->symbol)))
    {
        const auto* annotated = static_cast<const AnnotatedNode*>(node);
        source = annotated->sourceFileName;
        line = annotated->linenum;
        column = annotated->charnum;
    }
    std::ostream& out = m_context->errorStream();
    out << (source ? source.str() : std::string());
    // A line below 1 means no position is known, and the report shortens to "source: message".
    if (line >= 1) out << ", line " << line << ", char " << column;
    out << ": " << message << std::endl;
    if (error) m_error = true;
}

void NodeAssembler::reportError(const char* message) { report(nullptr, message, true); }
void NodeAssembler::reportWarning(const char* message) { report(nullptr, message, false); }
void NodeAssembler::reportError(const Node* node, const char* message) { report(node, message, true); }
void NodeAssembler::reportWarning(const Node* node, const char* message) { report(node, message, false); }

void NodeAssembler::vreport(const Node* node, bool error, const char* format, va_list args)
{
    char text[ReportRoom];
    std::vsnprintf(text, sizeof text, format, args);
    report(node, text, error);
}

// A macro because va_start must run in the function that has the ellipsis; it relies on that
// function's last named parameter being called format.
#define QZ_FORMATTED_REPORT(NODE, ERROR)                                                                               \
    va_list args;                                                                                                      \
    va_start(args, format);                                                                                            \
    vreport(NODE, ERROR, format, args);                                                                                \
    va_end(args)

void NodeAssembler::freportError(const char* format, ...) { QZ_FORMATTED_REPORT(nullptr, true); }
void NodeAssembler::freportWarning(const char* format, ...) { QZ_FORMATTED_REPORT(nullptr, false); }
void NodeAssembler::freportError(const Node* node, const char* format, ...) { QZ_FORMATTED_REPORT(node, true); }
void NodeAssembler::freportWarning(const Node* node, const char* format, ...) { QZ_FORMATTED_REPORT(node, false); }

#undef QZ_FORMATTED_REPORT

void NodeAssembler::setSourceName(const char* name)
{
    // A null name is stored as the interned empty name.
    m_sourceName = m_context->internName(name ? name : "");
    m_context->currentSourceRecord().file = m_sourceName;
}

void NodeAssembler::setLine(int line)
{
    m_line = line;
    m_context->currentSourceRecord().line = uint16_t(line);
}

// Goes through setLine so that the assembler and the context's record move together.
void NodeAssembler::addLine(int n) { setLine(m_line + n); }

void NodeAssembler::setChar(int column)
{
    m_char = column;
    m_context->currentSourceRecord().column = uint16_t(column);
}

void NodeAssembler::addChar(int n) { setChar(m_char + n); }

void NodeAssembler::setProcessRoot(Node* root)
{
    if (m_process)
    {
        // The previous tree is released before its pointer is replaced, so a process holds one
        // root at a time.
        if (m_process->rootNode) m_process->rootNode->deleteSelf();
        m_process->rootNode = root;
    }
    m_rootSet = true;
    // The flag is checked only here, so one compilation can report many errors before it fails.
    // The new tree is deleted and the process's pointer cleared before the throw, which leaves
    // setRoot() false.
    if (m_error)
    {
        if (root) root->deleteSelf();
        // A failed compilation leaves no tree for anyone to evaluate.
        if (m_process) m_process->rootNode = nullptr;
        m_rootSet = false;
        throw ParseSyntaxException(nullptr);
    }
}

void NodeAssembler::dumpNodeStack() const
{
    std::cout << "stack = (" << m_nodes.size() << ")";
    // Null nodes and nodes without a symbol show an empty name. The stream returns to decimal
    // after each address, as the setting would otherwise persist.
    for (const Node* node : m_nodes)
        std::cout << " (" << (node && node->symbol ? node->symbol->name().str() : std::string()) << ")=" << std::hex
                  << reinterpret_cast<uintptr_t>(node) << std::dec;
    std::cout << std::endl;
}

} // namespace Qz
