#ifndef QZ_CORE_NAMEPOOL_H
#define QZ_CORE_NAMEPOOL_H

#include "core/HashTable.h"
#include "core/Name.h"

#include <string_view>

namespace Qz {

struct NamePoolTraits
{
    static unsigned long hash(const GCString& text) { return StringTraits::hash(text.data(), text.size()); }
    static unsigned long hash(std::string_view text) { return StringTraits::hash(text.data(), text.size()); }
    static bool equal(const GCString& a, std::string_view b)
    {
        return a.size() == b.size() && a.compare(0, a.size(), b.data(), b.size()) == 0;
    }
    static bool equal(const GCString& a, const GCString& b) { return equal(a, std::string_view(b.data(), b.size())); }
};

// Every text interned by a context, once. Entries are never removed.
class NamePool : public HashTable<GCString, NamePoolTraits>
{
  public:
    // The name of the text, added when new.
    Name intern(std::string_view text)
    {
        unsigned long h = NamePoolTraits::hash(text);
        Entry* e = probe(text, h);
        if (!e) e = insert(GCString(text.data(), text.size()), h);
        return Name(&e->value);
    }

    // The name of the text, or the null name when it was never interned.
    Name lookup(std::string_view text) const
    {
        Entry* e = find(text);
        return e ? Name(&e->value) : Name();
    }
};

} // namespace Qz

#endif
