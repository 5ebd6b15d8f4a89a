#ifndef QZ_CORE_UNRESOLVEDSYMBOL_H
#define QZ_CORE_UNRESOLVEDSYMBOL_H

#include "core/Symbol.h"

namespace Qz {

// The symbol of a placeholder node: a use the compiler could not resolve yet
// (a function declared further down, a local typed by its first assignment).
// Every node it marks has the context's unresolved type until it is patched.
// Each context makes one of each kind below.
class UnresolvedSymbol : public Symbol
{
  public:
    UnresolvedSymbol(Context* context, const char* name);
    const Type* nodeReturnType(const Node* node) const override;
};

// "call*": calls of functions not yet known, and list, tuple, index and for-each placeholders.
class UnresolvedCall : public UnresolvedSymbol
{
  public:
    explicit UnresolvedCall(Context* context) : UnresolvedSymbol(context, "call*") {}
};

// "cast*": conversions to a type not yet known.
class UnresolvedCast : public UnresolvedSymbol
{
  public:
    explicit UnresolvedCast(Context* context) : UnresolvedSymbol(context, "cast*") {}
};

// "constructor*": a constructor call of a type that cannot be resolved yet.
class UnresolvedConstructor : public UnresolvedSymbol
{
  public:
    explicit UnresolvedConstructor(Context* context) : UnresolvedSymbol(context, "constructor*") {}
};

// "ref*": references to names not yet known.
class UnresolvedReference : public UnresolvedSymbol
{
  public:
    explicit UnresolvedReference(Context* context) : UnresolvedSymbol(context, "ref*") {}
};

// "deref*": reading through a reference of unknown type. Not in the global module.
class UnresolvedDereference : public UnresolvedSymbol
{
  public:
    explicit UnresolvedDereference(Context* context) : UnresolvedSymbol(context, "deref*") {}
};

// "stack_ref*": references to a local whose type is not known yet.
class UnresolvedStackReference : public UnresolvedSymbol
{
  public:
    explicit UnresolvedStackReference(Context* context) : UnresolvedSymbol(context, "stack_ref*") {}
};

// "stack_deref*": kept by the context; no placeholder node uses it.
class UnresolvedStackDereference : public UnresolvedSymbol
{
  public:
    explicit UnresolvedStackDereference(Context* context) : UnresolvedSymbol(context, "stack_deref*") {}
};

// "member_ref*": member access on an object of unknown type.
class UnresolvedMemberReference : public UnresolvedSymbol
{
  public:
    explicit UnresolvedMemberReference(Context* context) : UnresolvedSymbol(context, "member_ref*") {}
};

// "member_call*": calls through such a member access.
class UnresolvedMemberCall : public UnresolvedSymbol
{
  public:
    explicit UnresolvedMemberCall(Context* context) : UnresolvedSymbol(context, "member_call*") {}
};

// "declaration*": uses of a local declared later in the source.
class UnresolvedDeclaration : public UnresolvedSymbol
{
  public:
    explicit UnresolvedDeclaration(Context* context) : UnresolvedSymbol(context, "declaration*") {}
};

// "assign*": assignments between values of unknown types.
class UnresolvedAssignment : public UnresolvedSymbol
{
  public:
    explicit UnresolvedAssignment(Context* context) : UnresolvedSymbol(context, "assign*") {}
};

} // namespace Qz

#endif
