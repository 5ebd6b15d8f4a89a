/*
 * Stores a scope's children by name and walks them. Only the first symbol of a name occupies an
 * entry; add chains later ones behind it, so find returns the head. The recursive walk keeps a
 * stack of table iterators, one per nesting level, and yields a symbol after its children.
 */
#include "core/SymbolTable.h"

#include "core/Symbol.h"

namespace Qz {

unsigned long SymbolTableTraits::hash(const Symbol* symbol) { return hash(symbol->name()); }
bool SymbolTableTraits::equal(const Symbol* a, Name b) { return a->name() == b; }
bool SymbolTableTraits::equal(const Symbol* a, const Symbol* b) { return a->name() == b->name(); }

void* SymbolTable::operator new(size_t bytes)
{
    void* p = GC_MALLOC(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void SymbolTable::add(Symbol* symbol)
{
    unsigned long h = SymbolTraits::hash(symbol);
    if (Entry* head = probe(symbol->name(), h))
        head->value->appendOverload(symbol);
    else
        insert(symbol, h);
}

Symbol* SymbolTable::find(Name name) const
{
    Entry* e = HashTable::find(name);
    return e ? e->value : nullptr;
}

bool SymbolTable::removeSingle(const Symbol* symbol)
{
    // Refuses a symbol with overloads, since removing the entry would drop the whole chain from
    // the table.
    if (find(symbol->name()) != symbol || symbol->nextOverload()) return false;
    return remove(symbol->name());
}

bool SymbolTable::exists(const Symbol* symbol) const { return HashTable::find(symbol->name()) != nullptr; }

SymbolTable::Iterator::Iterator(const SymbolTable* table) : m_table(table), m_entry(nullptr), m_bucket(0)
{
    seekFrom(0);
}

void SymbolTable::Iterator::seekFrom(unsigned bucket)
{
    m_entry = nullptr;
    // Skips empty buckets; running past the last one leaves m_entry null, which is the end state.
    for (m_bucket = bucket; m_bucket < m_table->size(); ++m_bucket)
        if ((m_entry = m_table->bucket(m_bucket))) return;
}

SymbolTable::Iterator& SymbolTable::Iterator::operator++()
{
    if (m_entry)
    {
        if (m_entry->next)
            m_entry = m_entry->next;
        else
            seekFrom(m_bucket + 1);
    }
    return *this;
}

SymbolTable::RecursiveIterator::RecursiveIterator(const SymbolTable* table)
{
    m_stack.emplace_back(table);
    fillLeaf();
}

void SymbolTable::RecursiveIterator::fillLeaf()
{
    // Goes down to a symbol without a table. With a holding b and c, the walk gives b, c, then a,
    // if b's bucket comes first.
    while (!atEnd())
    {
        const SymbolTable* children = m_stack.back().symbol()->table();
        if (!children) return;
        m_stack.emplace_back(children);
    }
}

SymbolTable::RecursiveIterator& SymbolTable::RecursiveIterator::operator++()
{
    if (m_stack.empty()) return *this;
    ++m_stack.back();
    if (m_stack.back().atEnd())
    {
        // The table is finished: its owner becomes current.
        m_stack.pop_back();
        // No fillLeaf here: the owner's children have just been walked, and descending again would
        // repeat them without end.
        return *this;
    }
    fillLeaf();
    return *this;
}

} // namespace Qz
