#ifndef QZ_COMPILER_SCOPESTATE_H
#define QZ_COMPILER_SCOPESTATE_H

#include "core/Name.h"
#include "exec/Collector.h"

#include <map>

namespace Qz {

class Object;
class Symbol;

// One entry of the node assembler's scope stack. A transparent entry
// (declaration false) makes a scope's names visible without receiving
// declarations. Placeholders keep the entry that was innermost where they
// were built, so that they resolve in the scopes of their source position.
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

} // namespace Qz

#endif
