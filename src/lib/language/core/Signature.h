#ifndef QZ_CORE_SIGNATURE_H
#define QZ_CORE_SIGNATURE_H

#include "core/Name.h"
#include "exec/Collector.h"

#include <cstddef>
#include <vector>

namespace Qz {

class Context;
class Type;

// A function's return type followed by its argument types. Declarations name
// types that may not exist yet, so a signature starts as a list of names and
// is resolved in place into a list of types; the context then interns it, so
// that every function with the same types shares one signature object.
class Signature
{
  public:
    Signature() = default;
    // Releases the entry storage; the signature is left empty, as one built from types.
    ~Signature();
    Signature(const Signature&) = delete;
    Signature& operator=(const Signature&) = delete;

    static void* operator new(size_t bytes);
    static void operator delete(void* p);

    // Into an empty signature, or one built from types, a type goes in as a
    // type (the signature counts as resolved); into a signature of names it
    // goes in as its fully qualified name.
    void push_back(const Type* type);
    // InconsistantSignatureException when the signature holds types.
    void push_back(Name name);

    // Replaces the names by the one type each denotes from the global module.
    // A name that denotes no type leaves the signature unresolved;
    // AmbiguousSymbolNameException when it denotes several.
    void resolve(const Context* context) const;

    // Same length and, entry by entry, the same type or name.
    bool operator==(const Signature& other) const;
    bool operator!=(const Signature& other) const { return !(*this == other); }

    // "(return;arg,arg)" of fully qualified type names; "$noname$" while unresolved.
    GCString functionTypeName() const;

    size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    bool isResolved() const { return m_resolved; }
    bool builtFromTypes() const { return m_builtFromTypes; }

    // Entry i as a type (resolved) or as a name (unresolved); null past the end.
    const Type* type(size_t i) const
    {
        return i < m_entries.size() ? static_cast<const Type*>(m_entries[i]) : nullptr;
    }
    Name name(size_t i) const
    {
        return Name(i < m_entries.size() ? static_cast<const GCString*>(m_entries[i]) : nullptr);
    }
    // Entry i as a name either way: a type's fully qualified name.
    Name nameOf(size_t i) const;

    // Replaces entry i: a type in a resolved signature, a name's pointer otherwise.
    void setEntry(size_t i, const void* entry) { m_entries[i] = entry; }

  private:
    mutable std::vector<const void*, GCAllocator<const void*>> m_entries;
    mutable bool m_resolved = false;
    bool m_builtFromTypes = false;
};

// Hashing of resolved signatures for the context's table.
struct SignatureTraits
{
    // Exclusive-or over the entries of the hash of each type's own name.
    static unsigned long hash(const Signature* signature);
    static bool equal(const Signature* a, const Signature* b) { return *a == *b; }
};

} // namespace Qz

#endif
