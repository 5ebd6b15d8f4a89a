/*
 * Keeps a return type and argument types in one vector of untyped pointers, read as names until
 * resolution and as types afterwards. resolve swaps names for types in place, and the m_resolved
 * flag tells readers how to interpret the entries. Hashing reads the entries as types, so a
 * signature has to be resolved before it is hashed.
 */
#include "core/Signature.h"

#include "core/Context.h"
#include "core/HashTable.h"
#include "core/Type.h"
#include "exec/Exception.h"
#include "exec/GarbageCollector.h"

#include <new>

namespace Qz {

Signature::~Signature()
{
    decltype(m_entries)().swap(m_entries);
    m_builtFromTypes = true;
}

void* Signature::operator new(size_t bytes)
{
    void* p = GC_MALLOC(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void Signature::operator delete(void* p) { GC_FREE(p); }

void Signature::push_back(const Type* type)
{
    if (m_entries.empty() || m_builtFromTypes)
    {
        m_resolved = true;
        m_builtFromTypes = true;
        m_entries.push_back(type);
    }
    else
        m_entries.push_back(type->fullyQualifiedName().pointer());
}

void Signature::push_back(Name name)
{
    if (!m_entries.empty() && m_builtFromTypes) throw InconsistantSignatureException(nullptr);
    m_builtFromTypes = false;
    m_entries.push_back(name.pointer());
}

void Signature::resolve(const Context* context) const
{
    if (m_resolved) return;
    // Types are gathered aside so that an early return or exception leaves the entries as names:
    // if the third of three is unknown, the first two are not converted either.
    std::vector<const Type*> types;
    std::vector<const Type*> found;
    for (size_t i = 0; i < m_entries.size(); ++i)
    {
        const Name entry = name(i);
        if (entry.isNull() || entry.size() == 0) return;
        found.clear();
        Type::typesNamed(context, entry, found);
        if (found.size() > 1) throw AmbiguousSymbolNameException(nullptr);
        if (found.empty()) return;
        types.push_back(found[0]);
    }
    for (size_t i = 0; i < types.size(); ++i)
        m_entries[i] = types[i];
    m_resolved = true;
    GarbageCollector::endChangeStubborn(this);
}

bool Signature::operator==(const Signature& other) const { return m_entries == other.m_entries; }

Name Signature::nameOf(size_t i) const
{
    if (!m_resolved) return name(i);
    const Type* t = type(i);
    return t ? t->fullyQualifiedName() : Name();
}

GCString Signature::functionTypeName() const
{
    if (!m_resolved) return "$noname$";
    GCString text = "(";
    // Entry 0 is the return type: entries A, B, C give "(A;B,C)", and an empty resolved signature
    // gives "(;)".
    if (!m_entries.empty()) text += nameOf(0).c_str();
    text += ";";
    for (size_t i = 1; i < m_entries.size(); ++i)
    {
        if (i > 1) text += ",";
        text += nameOf(i).c_str();
    }
    return text += ")";
}

unsigned long SignatureTraits::hash(const Signature* signature)
{
    // Exclusive-or ignores order and cancels pairs, so (A;B) and (B;A) collide and two equal
    // entries contribute 0; equality has to tell such signatures apart.
    unsigned long h = 0;
    for (size_t i = 0; i < signature->size(); ++i)
    {
        const Type* type = signature->type(i);
        const Name name = type ? type->name() : Name();
        if (!name.isNull()) h ^= StringTraits::hash(name.c_str(), name.size());
    }
    return h;
}

} // namespace Qz
