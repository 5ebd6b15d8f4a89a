/*
 * Marks placeholder symbols as data and reports the context's unresolved type for whatever node
 * carries them.
 */
#include "core/UnresolvedSymbol.h"

#include "core/Context.h"

namespace Qz {

UnresolvedSymbol::UnresolvedSymbol(Context* context, const char* name) : Symbol(context, name)
{
    setStateBits(DataBit);
}

const Type* UnresolvedSymbol::nodeReturnType(const Node*) const { return context()->unresolvedType(); }

} // namespace Qz
