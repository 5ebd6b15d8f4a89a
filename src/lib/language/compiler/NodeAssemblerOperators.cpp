// Conversions between types, the operators' calls, index access and reading
// a value through a reference.
#include "compiler/NodeAssembler.h"
#include "compiler/SymbolQueries.h"

#include "core/ASTNode.h"
#include "core/Class.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/Interface.h"
#include "core/ReferenceType.h"
#include "core/Symbol.h"
#include "core/Type.h"
#include "core/UnresolvedSymbol.h"
#include "core/Variable.h"
#include "core/VariantTagType.h"
#include "exec/Exception.h"
#include "exec/MachineRep.h"
#include "exec/Node.h"

#include <string>

namespace Qz {

namespace {

// Strips one level of reference. Other types, and null, come back unchanged.
const Type* referredType(const Type* type)
{
    if (type && type->isReferenceType()) return static_cast<const ReferenceType*>(type)->dereferencedType();
    return type;
}

// The conversion to `to` among the functions of that chain: the first
// declared for exactly `from`, else the last whose pattern accepts it.
const Function* conversionIn(const Symbol* head, const Type* from)
{
    const Function* byPattern = nullptr;
    for (const Symbol* s = head; s; s = s->nextOverload())
    {
        const auto* f = dynamic_cast<const Function*>(s);
        // Constructors and other functions that are not marked as casts may share the chain and
        // are never used for implicit conversion.
        if (!f || !f->isCast()) continue;
        f->resolve();
        const Type* first = f->argType(0);
        if (first == from) return f;
        // The search goes on after a pattern match, because a later function may take exactly
        // `from` and then wins.
        if (first && first->isPattern() && first->match(from)) byPattern = f;
    }
    return byPattern;
}

} // namespace

// Builds a cast checked at run time. The target type is argument 0 and the value argument 1.
// Without such a function in the context the result is null, which callers of cast see as "no
// conversion".
Node* NodeAssembler::dynamicCast(Node* node, const Type* type)
{
    const Function* function = m_context->dynamicCastFunction();
    if (!function) return nullptr;
    Node* call = newNode(function, 2);
    call->setArg(constant(type), 0);
    call->setArg(node, 1);
    return m_reduceConstants ? constReduce(call) : call;
}

// Converts a value by the cheapest means that applies: the same node, a placeholder for an
// unresolved type, the node unchanged if the target accepts it, a check at run time, then a
// declared conversion function. Null means that no conversion exists, and reporting it is left to
// the caller; a null node throws instead.
Node* NodeAssembler::cast(Node* node, const Type* type)
{
    if (!node) throw NilArgumentException(nullptr);
    const Type* from = node->type();
    if (from == type) return node;
    if (isUnresolvedType(from))
    {
        NodeList list = newNodeList(node);
        Node* placeholder = unresolvableCast(type->fullyQualifiedName(), list);
        removeNodeList(list);
        return placeholder;
    }
    const auto* fromClass = dynamic_cast<const Class*>(from);
    const auto* toClass = dynamic_cast<const Class*>(type);
    // Between two classes a match alone is not enough to pass the node on unchanged: the source
    // must also be substitutable for the target. A match without that goes to the run-time cast
    // below.
    const bool matches = type->match(from);
    if ((matches && !(fromClass && toClass)) || (fromClass && toClass && fromClass->substitutable(toClass)))
        return node;
    if ((dynamic_cast<const Interface*>(type) && fromClass) || (toClass && dynamic_cast<const Interface*>(from)) ||
        (fromClass && toClass && matches))
        return dynamicCast(node, type);

    // Conversion functions bear the type's own name. They are looked up beside the type in its
    // scope first, and inside the type only if that gave nothing.
    const Function* conversion = nullptr;
    if (const Symbol* scope = type->scope())
        if (const Symbol* head = scope->findSymbol(type->name())) conversion = conversionIn(head->firstOverload(), from);
    if (!conversion) conversion = conversionIn(type->findSymbol(type->name()), from);
    if (conversion)
    {
        Node* call = newNode(conversion, conversion->numArgs());
        call->setArg(node, 0);
        return m_reduceConstants ? constReduce(conversion, call) : call;
    }
    // Casting from a base class to a class derived from it comes last, so a conversion function
    // declared for the pair takes precedence over the run-time check.
    if (fromClass && toClass && toClass->isA(fromClass)) return dynamicCast(node, type);
    return nullptr;
}

// Keeps the target type by name, not by pointer, together with the position and scopes needed to
// resolve it later.
Node* NodeAssembler::unresolvableCast(Name typeName, NodeList args)
{
    Node* node = new ASTCast(m_context->placeholder<UnresolvedCast>(), typeName, nodesOf(args), placeholderPosition(),
                             scopeChain());
    markCurrentFunctionUnresolved();
    return node;
}

Node* NodeAssembler::unaryOperator(const char* op, Node* operand)
{
    NodeList list = newNodeList(operand);
    Node* node = callBestFunction(op, list);
    removeNodeList(list);
    return node;
}

// The operands are passed in source order, left first. The list serves only to choose the overload
// and is released afterwards; null means that no overload was found.
Node* NodeAssembler::binaryOperator(const char* op, Node* left, Node* right)
{
    NodeList list = newNodeList(NodeVector{left, right});
    Node* node = callBestFunction(op, list);
    removeNodeList(list);
    return node;
}

// The left side must be a reference, and only the right side is converted, to the type referred
// to. With float& on the left and int on the right, the int is cast to float and the operator
// called with (float&, float). The left side stays a reference because the operator stores through
// it.
Node* NodeAssembler::assignmentOperator(const char* op, Node* left, Node* right)
{
    const Type* leftType = left->type();
    const Type* rightType = right->type();
    if (!isUnresolvedType(leftType) && !isUnresolvedType(rightType))
    {
        if (leftType && leftType->isReferenceType())
        {
            const Type* target = referredType(leftType);
            if (Node* converted = cast(right, target)) return binaryOperator(op, left, converted);
            freportError("cannot cast \"%s\" to \"%s\" for assignment.", qualifiedName(rightType).c_str(),
                         qualifiedName(target).c_str());
            return nullptr;
        }
        freportError("illegal assignment from \"%s\" to \"%s\" in this context.", qualifiedName(rightType).c_str(),
                     qualifiedName(leftType).c_str());
        return nullptr;
    }
    return new ASTAssign(m_context->placeholder<UnresolvedAssignment>(), left, right, placeholderPosition(),
                         scopeChain());
}

// Calls an operator that belongs to the object's type, such as index access. The object is passed
// apart from args and is put in front where a plain argument list is needed.
Node* NodeAssembler::memberOperator(const char* op, Node* object, NodeList args)
{
    bool unresolved = isUnresolvedType(object->type());
    // One unresolved argument is enough to postpone the choice of overload, so the loop stops at
    // the first. Null arguments are passed over.
    for (size_t i = 0; i < args.size() && !unresolved; ++i)
        unresolved = args[i] && isUnresolvedType(args[i]->type());
    if (unresolved)
    {
        insertNodeAtFront(args, object);
        markCurrentFunctionUnresolved();
        return new ASTIndexMember(m_context->placeholder<UnresolvedCall>(), nodesOf(args), placeholderPosition(),
                                  scopeChain());
    }
    const Type* type = referredType(object->type());
    const Name name = m_context->lookupName(op);
    const Function* function = name.isNull() ? nullptr : firstFunctionIn(type, name);
    if (dynamic_cast<const Class*>(type) || dynamic_cast<const Interface*>(type))
    {
        if (!function)
        {
            freportError("operator%s not defined for type %s", op, qualifiedName(type).c_str());
            return nullptr;
        }
        // For classes and interfaces the operator is a method and receives the object's value, so
        // a reference to the object is read first.
        Node* node = callMethod(function, dereferenceLValue(object), args);
        if (!node) freportError("operator%s argument mis-match", op);
        return node;
    }
    // For other types a missing operator gives null without a report. If found, the operator gets
    // the object as it stands, still a reference if it was one, so that it can refer into the
    // variable's storage.
    if (!function) return nullptr;
    insertNodeAtFront(args, object);
    Node* node = callBestOverloadedFunction(function, args);
    if (!node) freportError("operator%s argument mis-match", op);
    return node;
}

// Turns a reference into a read of its value. For variables and members it changes the node itself
// by swapping its function, so the node passed in must not be used as a reference afterwards. Null
// and nodes that are not references pass through.
Node* NodeAssembler::dereferenceLValue(Node* node)
{
    if (!node) return nullptr;
    const Type* type = node->type();
    if (!type) return node;
    if (isUnresolvedType(type))
    {
        // A placeholder for a member reference is returned as it is, not wrapped in a second
        // placeholder.
        if (node->symbol == m_context->placeholder<UnresolvedMemberReference>()) return node;
        return new ASTDereference(m_context->placeholder<UnresolvedDereference>(), {node}, placeholderPosition(),
                                  scopeChain());
    }
    if (type->isReferenceType())
    {
        const Type* referred = referredType(type);
        const MachineRep* rep = referred->machineRep();
        // The first test keeps a representation that lacks this function from matching a node
        // whose function is null.
        if (rep->referenceStack && node->func == rep->referenceStack)
        {
            node->func = rep->dereferenceStack;
            return node;
        }
        if (rep->referenceGlobal && node->func == rep->referenceGlobal)
        {
            node->func = rep->dereferenceGlobal;
            return node;
        }
        if (const auto* member = dynamic_cast<const MemberVariable*>(node->symbol))
        {
            const Type* owner = dynamic_cast<const Type*>(member->scope());
            // For a member of a class the representation of the member's own type supplies the
            // read function; for a member of any other type it is the representation of the owner.
            const bool ofClass = dynamic_cast<const Class*>(owner) != nullptr;
            const MachineRep* ownerRep = owner ? owner->machineRep() : nullptr;
            NodeFunc dereference = nullptr;
            if (ofClass && node->func == rep->referenceClassMember)
                dereference = rep->dereferenceClassMember;
            else if (!ofClass && ownerRep && node->func == ownerRep->referenceMember)
                dereference = ownerRep->dereferenceMember;
            if (!dereference)
            {
                freportError("MachineRep \"%s\" does not implement class member dereference function",
                             (ofClass || !ownerRep ? rep : ownerRep)->name.c_str());
                return nullptr;
            }
            node->func = dereference;
            return node;
        }
        // Other references, such as those returned by a call, have no matching read function to
        // swap in and are read by converting them to the type referred to.
        return cast(node, referred);
    }
    // A value typed as one tag of a variant is widened to the variant that encloses the tag.
    if (const auto* tag = dynamic_cast<const VariantTagType*>(type))
        if (const auto* variant = dynamic_cast<const Type*>(tag->scope())) return cast(node, variant);
    return node;
}

Node* NodeAssembler::dereferenceVariable(const Variable* variable) { return dereferenceLValue(referenceVariable(variable)); }

// Names after a prefix are looked up in the type itself, so a reference to T is replaced by T.
// Null clears the prefix.
void NodeAssembler::prefixScope(const Symbol* scope)
{
    if (const auto* type = dynamic_cast<const Type*>(scope); type && type->isReferenceType())
        scope = referredType(type);
    m_prefixScope = const_cast<Symbol*>(scope);
}

} // namespace Qz
