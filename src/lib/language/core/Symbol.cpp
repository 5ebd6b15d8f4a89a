/*
 * Maintains the tree of named things: attaching children to scopes, chaining symbols that share a
 * name, and finding them by plain or dotted name. addSymbol enters a child in the scope's table,
 * sets its scope and then runs its load, which may add further symbols. Lookups start from a table
 * entry, which holds the head of a chain, and follow m_nextOverload from there. Resolution is lazy
 * and needs a scope, and fullyQualifiedName triggers it.
 */
#include "core/Symbol.h"

#include "core/Context.h"
#include "core/SymbolTable.h"
#include "exec/GarbageCollector.h"

#include <cstdarg>
#include <cstdio>
#include <ostream>

namespace Qz {

Symbol::Symbol(Context* context, const char* name) : m_context(context)
{
    init(context->internName(name));
    context->symbolConstructed(this);
}

void Symbol::init(Name name)
{
    m_name = name;
    m_scope = nullptr;
    m_nextOverload = nullptr;
    m_table = nullptr;
    m_resolving = 0;
    m_contextSerial = m_context->serial();
    m_state = m_context->archiving() ? uint16_t(PrimaryBit) : uint16_t(0);
}

// Destroys the table of children, not the children.
Symbol::~Symbol()
{
    m_context->symbolDestroyed(this);
    delete m_table;
}

void* Symbol::operator new(size_t bytes)
{
    void* p = GC_MALLOC(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void Symbol::operator delete(void* p) { GC_FREE(p); }

std::string Symbol::mangledName() const
{
    // The root is left out: for root, a, b nested in that order, b yields the encoded a, "_" and
    // the encoded b.
    if (!m_scope || !m_scope->m_scope) return m_context->encodeName(m_name);
    return m_scope->mangledName() + "_" + m_context->encodeName(m_name);
}

std::string Symbol::mangledId() const
{
    char text[40];
    // An object at 0x1230 gives "s123". Symbols are larger than 16 bytes, so dropping the low four
    // bits keeps the ids of live objects distinct.
    std::snprintf(text, sizeof text, "s%zx", reinterpret_cast<size_t>(this) >> 4);
    return text;
}

const Type* Symbol::nodeReturnType(const Node*) const { return nullptr; }

void Symbol::addSymbol(Symbol* symbol)
{
    const bool resolved = isResolved();
    // resolve ended the change phase of a resolved symbol, so a later write to its fields has to
    // be announced to the collector and closed again.
    if (resolved) GarbageCollector::beginChangeStubborn(this);
    if (!m_table) m_table = new SymbolTable;
    m_table->add(symbol);
    symbol->m_scope = this;
    if (resolved) GarbageCollector::endChangeStubborn(this);
    // Adding a symbol publishes its whole interface at once.
    symbol->load();
}

Symbol* Symbol::findSymbol(Name name) const { return m_table ? m_table->find(name) : nullptr; }

namespace {

// Every symbol a possibly dotted name denotes below scope; a name that
// contains dots but is stored whole is tried when the parts find nothing.
template <typename SymbolPointer>
void findAll(const Context* context, Name name, SymbolPointer scope, std::vector<SymbolPointer>& out)
{
    std::vector<Name> parts;
    context->separateName(name, parts);
    qualifiedNameLookup(parts, scope, out);
    // Results are appended, so the fallback is reached only if the caller passed an empty vector.
    if (out.empty()) qualifiedNameLookup(std::vector<Name>{name}, scope, out);
}

} // namespace

void Symbol::findSymbols(Name name, std::vector<Symbol*>& out) { findAll<Symbol*>(m_context, name, this, out); }

void Symbol::findSymbols(Name name, std::vector<const Symbol*>& out) const
{
    findAll<const Symbol*>(m_context, name, this, out);
}

void Symbol::output(std::ostream& out) const { out << fullyQualifiedName(); }

void Symbol::outputNode(std::ostream& out, const Node*) const { output(out); }

void Symbol::symbolDependancies(std::vector<const Symbol*>&) const {}

void Symbol::load() {}

bool Symbol::resolveSymbols() const { return true; }

void Symbol::resolve() const
{
    // Only success is final: a symbol that failed, for example because it had no scope yet, is
    // tried again on the next call.
    if (isResolved()) return;
    m_resolving = 1;
    uint16_t state = ResolveFailed;
    if (m_scope && resolveSymbols())
    {
        state = Resolved;
        GarbageCollector::endChangeStubborn(this);
    }
    // Replaces the two resolve bits and keeps the others: 0x101 (scope, failed) becomes 0x102 on
    // success.
    m_state = uint16_t((m_state & ~ResolveStateMask) | state);
    m_resolving = 0;
}

Name Symbol::fullyQualifiedName() const
{
    resolve();
    if (!m_scope) return m_name;
    std::vector<const Symbol*> path;
    // Stops short of the root, so b inside a inside the root is "a.b"; the root itself returned
    // its own name above.
    for (const Symbol* s = this; s->m_scope; s = s->m_scope)
        path.push_back(s);
    std::string text;
    for (auto it = path.rbegin(); it != path.rend(); ++it)
    {
        if (it != path.rbegin()) text += '.';
        text.append((*it)->m_name.c_str(), (*it)->m_name.size());
    }
    return m_context->internName(text);
}

Symbol* Symbol::globalScope()
{
    Symbol* s = this;
    while (s->m_scope)
        s = s->m_scope;
    return s;
}

const Symbol* Symbol::globalScope() const { return const_cast<Symbol*>(this)->globalScope(); }

Symbol* Symbol::firstChainMember() const
{
    // Chains link forward only, so the head has to come from the scope's table; a symbol without a
    // scope counts as its own head.
    Symbol* head = m_scope && m_scope->m_table ? m_scope->m_table->find(m_name) : nullptr;
    return head ? head : const_cast<Symbol*>(this);
}

Symbol* Symbol::firstOverload() { return firstChainMember(); }
const Symbol* Symbol::firstOverload() const { return firstChainMember(); }

void Symbol::appendOverload(Symbol* symbol)
{
    const bool resolved = isResolved();
    if (resolved) GarbageCollector::beginChangeStubborn(this);
    // Inserts directly behind this symbol: head A, given B and then C, reads A, C, B. The head
    // stays first, so the table entry needs no change.
    symbol->m_nextOverload = m_nextOverload;
    m_nextOverload = symbol;
    if (resolved) GarbageCollector::endChangeStubborn(this);
}

void Symbol::addSymbols(Symbol* first, ...)
{
    va_list items;
    va_start(items, first);
    for (Symbol* s = first; s; s = va_arg(items, Symbol*))
        addSymbol(s);
    va_end(items);
}

Symbol* Symbol::findSymbolByQualifiedName(Name name, bool scopesOnly)
{
    const char* text = name.c_str();
    const size_t length = name.size();
    int depth = 0;
    size_t dot = length;
    for (size_t i = 0; i < length && dot == length; ++i)
    {
        // Only a dot outside brackets splits: "a(b.c).d" is cut at index 6 into "a(b.c)" and "d".
        switch (text[i])
        {
        case '(':
        case '[': ++depth; break;
        case ')':
        case ']': --depth; break;
        case '.':
            if (depth == 0) dot = i;
            break;
        default: break;
        }
    }
    if (dot == length) return findSymbol(name);

    Name headName = m_context->lookupName(std::string_view(text, dot));
    if (headName.isNull()) return nullptr;
    Symbol* head = findSymbol(headName);
    if (!head) return nullptr;
    if (dot + 1 == length) return head;

    Name rest = m_context->internName(std::string_view(text + dot + 1, length - dot - 1));
    // Overloads are tried in chain order and the first hit wins. scopesOnly filters the symbols
    // searched through, not the one finally returned.
    for (Symbol* s = head->firstOverload(); s; s = s->m_nextOverload)
    {
        if (scopesOnly && !s->isScope()) continue;
        if (Symbol* found = s->findSymbolByQualifiedName(rest, scopesOnly)) return found;
    }
    return nullptr;
}

const Symbol* Symbol::findSymbolByQualifiedName(Name name, bool scopesOnly) const
{
    return const_cast<Symbol*>(this)->findSymbolByQualifiedName(name, scopesOnly);
}

namespace {

template <typename SymbolPointer>
void lookupFrom(const std::vector<Name>& path, size_t part, SymbolPointer scope, std::vector<SymbolPointer>& out)
{
    Symbol* found = scope->findSymbol(path[part]);
    if (!found) return;
    for (Symbol* s = found->firstOverload(); s; s = s->nextOverload())
    {
        // The last part yields its whole overload chain; an earlier part is descended through each
        // overload, so two a's holding one b each give two results for a.b.
        if (part + 1 == path.size())
            out.push_back(s);
        else
            lookupFrom<SymbolPointer>(path, part + 1, s, out);
    }
}

} // namespace

void qualifiedNameLookup(const std::vector<Name>& path, Symbol* scope, std::vector<Symbol*>& out)
{
    if (!path.empty()) lookupFrom<Symbol*>(path, 0, scope, out);
}

void qualifiedNameLookup(const std::vector<Name>& path, const Symbol* scope, std::vector<const Symbol*>& out)
{
    if (!path.empty()) lookupFrom<const Symbol*>(path, 0, scope, out);
}

std::ostream& operator<<(std::ostream& out, const Symbol& symbol)
{
    symbol.output(out);
    return out;
}

} // namespace Qz
