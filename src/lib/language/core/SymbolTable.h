#ifndef QZ_CORE_SYMBOLTABLE_H
#define QZ_CORE_SYMBOLTABLE_H

#include "core/HashTable.h"
#include "core/Name.h"

#include <vector>

namespace Qz {

class Symbol;

// The children of a scope symbol, keyed by name. Each entry holds the head
// of that name's overload chain.
class SymbolTable;

struct SymbolTableTraits
{
    static unsigned long hash(Name name)
    {
        return name.isNull() ? 0 : StringTraits::hash(name.c_str(), name.size());
    }
    static unsigned long hash(const Symbol* symbol);
    static bool equal(const Symbol* a, Name b);
    static bool equal(const Symbol* a, const Symbol* b);
};

class SymbolTable : public HashTable<Symbol*, SymbolTableTraits>
{
  public:
    using SymbolTraits = SymbolTableTraits;

    static void* operator new(size_t bytes);
    static void operator delete(void* p) { GC_FREE(p); }

    // A new name gets an entry; a name already present chains the symbol
    // second in that name's overload chain and leaves the table as it is.
    void add(Symbol* symbol);
    // The head symbol of the name, or null.
    Symbol* find(Name name) const;
    bool exists(const Symbol* symbol) const;
    // Takes a symbol that is alone under its name out of the table again.
    bool removeSingle(const Symbol* symbol);

    // Walks one table in bucket order, each chain from its head.
    class Iterator
    {
      public:
        explicit Iterator(const SymbolTable* table);
        Symbol* symbol() const { return m_entry ? m_entry->value : nullptr; }
        bool atEnd() const { return m_entry == nullptr; }
        Iterator& operator++();

      private:
        void seekFrom(unsigned bucket);

        const SymbolTable* m_table;
        Entry* m_entry;
        unsigned m_bucket;
    };

    // Post-order walk over a table and the tables of its symbols' heads: a
    // symbol's descendants come before the symbol.
    class RecursiveIterator
    {
      public:
        explicit RecursiveIterator(const SymbolTable* table);
        RecursiveIterator& operator++();
        // Descends from the current symbol to its first leaf.
        void fillLeaf();
        bool atEnd() const { return m_stack.empty() || m_stack.back().atEnd(); }
        Symbol* symbol() const { return atEnd() ? nullptr : m_stack.back().symbol(); }

      private:
        std::vector<Iterator, GCAllocator<Iterator>> m_stack;
    };
};

} // namespace Qz

#endif
