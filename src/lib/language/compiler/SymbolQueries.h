#ifndef QZ_COMPILER_SYMBOLQUERIES_H
#define QZ_COMPILER_SYMBOLQUERIES_H

// Small questions the compiler asks of symbols and types.
#include "core/Function.h"
#include "core/Name.h"
#include "core/Symbol.h"
#include "core/Type.h"

#include <string>

namespace Qz {

// The type stands for one not known yet.
inline bool isUnresolvedType(const Type* type) { return type && (type->typeFlags() & Type::UnresolvedFlag); }

// The name messages use; empty for no symbol.
inline std::string qualifiedName(const Symbol* symbol)
{
    return symbol ? symbol->fullyQualifiedName().str() : std::string();
}

// The first function among the scope's symbols of that name, or null.
inline const Function* firstFunctionIn(const Symbol* scope, Name name)
{
    for (const Symbol* s = scope ? scope->findSymbol(name) : nullptr; s; s = s->nextOverload())
        if (const auto* f = dynamic_cast<const Function*>(s)) return f;
    return nullptr;
}

// A type of that name that the scope holds itself, or null: a second one
// would make every use of the name ambiguous.
inline const Type* typeDeclaredIn(const Symbol* scope, Name name)
{
    for (const Symbol* s = scope ? scope->findSymbol(name) : nullptr; s; s = s->nextOverload())
        if (const auto* type = dynamic_cast<const Type*>(s); type && s->scope() == scope) return type;
    return nullptr;
}

} // namespace Qz

#endif
