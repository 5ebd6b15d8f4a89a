#ifndef QZ_CORE_NAME_H
#define QZ_CORE_NAME_H

#include "exec/Collector.h"

#include <cstddef>
#include <iosfwd>
#include <string>

namespace Qz {

// Text whose characters live on the collected heap.
using GCString = std::basic_string<char, std::char_traits<char>, GCAllocator<char>>;

// An interned name: the address of a pooled text of its context's name pool,
// or null. Names are equal exactly when the pointers are.
class Name
{
  public:
    Name() : m_text(nullptr) {}
    explicit Name(const GCString* pooled) : m_text(pooled) {}

    bool isNull() const { return m_text == nullptr; }
    explicit operator bool() const { return m_text != nullptr; }

    // The text; "$noname$" for the null name.
    const char* c_str() const;
    size_t size() const;
    std::string str() const { return std::string(c_str(), size()); }

    // True when the text holds `text` starting exactly at byte `pos`.
    bool includes(const char* text, size_t pos) const;

    bool operator==(Name other) const { return m_text == other.m_text; }
    bool operator!=(Name other) const { return m_text != other.m_text; }
    // The text is exactly `text`; the null name equals no text.
    bool operator==(const char* text) const { return m_text && text && *m_text == text; }
    const void* pointer() const { return m_text; }

    // Ordering of names by pointer (not alphabetical), for sorted containers.
    struct PointerSortKey
    {
        bool operator()(Name a, Name b) const { return a.m_text < b.m_text; }
    };

  private:
    const GCString* m_text;
};

std::ostream& operator<<(std::ostream& out, Name name);

} // namespace Qz

#endif
