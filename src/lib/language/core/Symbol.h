#ifndef QZ_CORE_SYMBOL_H
#define QZ_CORE_SYMBOL_H

#include "core/Name.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

namespace Qz {

class Context;
class Node;
class SymbolTable;
class Type;

// Everything a program can name. Symbols form one tree per context: each may
// own a table of children and knows the scope it was added to. Symbols live
// on the collected heap and are never freed by their owner.
class Symbol
{
  public:
    enum State : uint16_t
    {
        ResolveStateMask = 0x3,
        NotResolved = 0,
        ResolveFailed = 1,
        Resolved = 2,
        ScopeBit = 0x100,
        DataBit = 0x200,
        PrimaryBit = 0x400,
    };

    Symbol(Context* context, const char* name);
    virtual ~Symbol();

    static void* operator new(size_t bytes);
    static void operator delete(void* p);

    virtual std::string mangledName() const;
    virtual std::string mangledId() const;
    virtual const Type* nodeReturnType(const Node* node) const;
    virtual void addSymbol(Symbol* symbol);
    virtual Symbol* findSymbol(Name name) const;
    virtual void findSymbols(Name name, std::vector<Symbol*>& out);
    virtual void findSymbols(Name name, std::vector<const Symbol*>& out) const;
    virtual void output(std::ostream& out) const;
    virtual void outputNode(std::ostream& out, const Node* node) const;
    virtual void symbolDependancies(std::vector<const Symbol*>& out) const;
    virtual void load();
    virtual bool resolveSymbols() const;

    Name name() const { return m_name; }
    Context* context() const { return m_context; }
    // The serial of the context when the symbol was made.
    uint32_t contextSerial() const { return m_contextSerial; }
    Symbol* scope() const { return m_scope; }
    Symbol* nextOverload() const { return m_nextOverload; }
    SymbolTable* table() const { return m_table; }
    uint16_t state() const { return m_state; }
    bool isScope() const { return (m_state & ScopeBit) != 0; }
    bool interned() const { return m_scope != nullptr; }
    bool isResolved() const { return (m_state & ResolveStateMask) == Resolved; }

    void resolve() const;
    Name fullyQualifiedName() const;
    Symbol* globalScope();
    const Symbol* globalScope() const;
    Symbol* globalModule() { return globalScope(); }
    const Symbol* globalModule() const { return globalScope(); }

    Symbol* firstOverload();
    const Symbol* firstOverload() const;
    void appendOverload(Symbol* symbol);

    // Adds each symbol up to a null pointer.
    void addSymbols(Symbol* first, ...);
    void addAnonymousSymbol(Symbol* symbol) { addSymbol(symbol); }

    Symbol* findSymbolByQualifiedName(Name name, bool scopesOnly);
    const Symbol* findSymbolByQualifiedName(Name name, bool scopesOnly) const;

  protected:
    // A symbol of an already interned (possibly null) name.
    Symbol(Context* context, Name name) : m_context(context) { init(name); }
    // Field set-up for an already interned name, without reporting the symbol.
    void init(Name name);
    void setStateBits(uint16_t bits) { m_state |= bits; }
    void clearStateBits(uint16_t bits) { m_state &= uint16_t(~bits); }

  private:
    Symbol* firstChainMember() const;

    Name m_name;
    Context* m_context;
    Symbol* m_scope;
    Symbol* m_nextOverload;
    SymbolTable* m_table;
    mutable uint16_t m_state;
    mutable uint8_t m_resolving;
    uint32_t m_contextSerial;
};

// A scope symbol with nothing else: one per namespace declaration.
class Namespace : public Symbol
{
  public:
    Namespace(Context* context, const char* name) : Symbol(context, name) { setStateBits(ScopeBit); }
};

// The recursive part of findSymbols: every symbol the path names below scope.
void qualifiedNameLookup(const std::vector<Name>& path, Symbol* scope, std::vector<Symbol*>& out);
void qualifiedNameLookup(const std::vector<Name>& path, const Symbol* scope, std::vector<const Symbol*>& out);

std::ostream& operator<<(std::ostream& out, const Symbol& symbol);

} // namespace Qz

#endif
