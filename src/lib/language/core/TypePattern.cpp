/*
 * Decides whether an argument's type belongs to the family a pattern stands for, by testing flags,
 * the dynamic type or the machine representation. The match functions answer 1 or 0 and leave the
 * bindings alone, so a pattern never ties a type variable. Patterns that repeat also move the
 * caller's indices in argumentAdjust(); their step sizes count on the caller advancing both
 * indices by one afterwards.
 */
#include "core/TypePattern.h"

#include "core/Class.h"
#include "core/Context.h"
#include "core/FunctionType.h"
#include "core/Interface.h"
#include "core/ListType.h"
#include "core/ReferenceType.h"
#include "core/TupleType.h"
#include "core/VariantType.h"
#include "exec/MachineReps.h"
#include "exec/Node.h"

#include <iostream>

namespace Qz {

// A pattern holds no value; its representation is the void one, which the
// machine set supplies.
TypePattern::TypePattern(Context* context, const char* name) : Type(context, name, nullptr), m_repeating(false)
{
    // The flag is added to those set by the Type constructor, so a pattern also counts as
    // primitive, and tests for non-primitive types turn it away.
    setTypeFlags(PatternFlag);
}

Value TypePattern::nodeEval(const Node* node, Thread& thread) const
{
    // The result is discarded; the node is run for its effects.
    node->evalAs<void>(thread);
    return Value();
}

void TypePattern::nodeEval(void*, const Node*, Thread&) const {}

const Type* TypePattern::nodeReturnType(const Node*) const { return context()->unresolvedType(); }

void TypePattern::outputValue(std::ostream& out, Value&) const { out << '"' << name() << "\" is a type pattern"; }

void TypePattern::argumentAdjust(int&, int&) const {}

int MatchAnyThing::match(const Type*, Bindings&) const { return 1; }

int MatchAnyType::match(const Type* t, Bindings&) const { return t && !t->isPattern() ? 1 : 0; }

int VarArg::match(const Type*, Bindings&) const { return 1; }

// Stepping back cancels the caller's advance: from parameter 2 it goes to 1 and returns to 2, so
// the next argument meets this same pattern.
void VarArg::argumentAdjust(int&, int& paramIndex) const { --paramIndex; }

int OneRepeatedArg::match(const Type*, Bindings&) const { return 1; }

void OneRepeatedArg::argumentAdjust(int& argIndex, int& paramIndex) const
{
    // At index 0 there is nothing to go back to, so the indices stay. Otherwise argument 3 at
    // parameter 2 becomes 2 and 0, and after the advance argument 3 is scored against parameter 1.
    if (argIndex && paramIndex)
    {
        paramIndex -= 2;
        argIndex -= 1;
    }
}

int TwoRepeatedArg::match(const Type*, Bindings&) const { return 1; }

void TwoRepeatedArg::argumentAdjust(int& argIndex, int& paramIndex) const
{
    if (paramIndex < 2) std::cerr << "TwoRepeatedArg::argumentAdjust(): requires two preceding arguments.\n";
    // One step further back than for a single repeated argument: argument 2 at parameter 2 becomes
    // 1 and -1, then 2 and 0 after the advance, which restarts the pair.
    if (argIndex && paramIndex)
    {
        paramIndex -= 3;
        argIndex -= 1;
    }
}

int MatchNonPrimitiveOrNil::match(const Type* t, Bindings&) const { return t && !t->isPrimitive() ? 1 : 0; }

int MatchAnyReference::match(const Type* t, Bindings&) const { return t && t->isReferenceType() ? 1 : 0; }

// A dynamic_cast of null gives null, so a missing type is refused here without a test of its own.
int MatchList::match(const Type* t, Bindings&) const { return dynamic_cast<const ListType*>(t) ? 1 : 0; }

int MatchAnyClassOrInterface::match(const Type* t, Bindings&) const
{
    return dynamic_cast<const Class*>(t) || dynamic_cast<const Interface*>(t) ? 1 : 0;
}

int MatchAnyNonPrimitiveReference::match(const Type* t, Bindings&) const
{
    const auto* reference = dynamic_cast<const ReferenceType*>(t);
    // A reference type whose target is null is refused before the target's flags are read.
    return reference && reference->dereferencedType() && !reference->dereferencedType()->isPrimitive() ? 1 : 0;
}

int MatchABoolRep::match(const Type* t, Bindings&) const { return t && t->machineRep() == BoolRep::_rep ? 1 : 0; }

// TupleType derives from Class, so tuples are accepted here too; MatchAnyClassButNotTuple has to
// exclude them explicitly.
int MatchAnyClass::match(const Type* t, Bindings&) const { return dynamic_cast<const Class*>(t) ? 1 : 0; }

int MatchAnyTuple::match(const Type* t, Bindings&) const { return dynamic_cast<const TupleType*>(t) ? 1 : 0; }

int MatchAnyObjectButNotTuple::match(const Type* t, Bindings&) const
{
    return t && !t->isPrimitive() && !t->isPattern() && !dynamic_cast<const TupleType*>(t) ? 1 : 0;
}

int MatchAnyClassButNotTuple::match(const Type* t, Bindings&) const
{
    return dynamic_cast<const Class*>(t) && !dynamic_cast<const TupleType*>(t) ? 1 : 0;
}

int MatchAnyFunction::match(const Type* t, Bindings&) const { return dynamic_cast<const FunctionType*>(t) ? 1 : 0; }

int MatchAnyVariant::match(const Type* t, Bindings&) const { return dynamic_cast<const VariantType*>(t) ? 1 : 0; }

} // namespace Qz
