// The node assembler's tuple and list literals and tuple types.
#include "compiler/NodeAssembler.h"

#include "compiler/SymbolQueries.h"
#include "core/ASTNode.h"
#include "core/Context.h"
#include "core/ListType.h"
#include "core/TupleType.h"
#include "core/Type.h"
#include "core/UnresolvedSymbol.h"
#include "exec/Node.h"

#include <vector>

namespace Qz {

namespace {

// Null elements are passed over here, which leaves them to the checks that follow in tupleNode and
// listNode.
bool anyUnresolved(NodeList elements)
{
    for (size_t i = 0; i < elements.size(); ++i)
        if (elements[i] && isUnresolvedType(elements[i]->type())) return true;
    return false;
}

} // namespace

Type* NodeAssembler::declareTupleType(SymbolList types)
{
    std::vector<const Type*> elements;
    for (size_t i = 0; i < types.size(); ++i)
    {
        const auto* type = dynamic_cast<const Type*>(types[i]);
        // One entry that isn't a type makes the whole tuple type fail, without a message from
        // here.
        if (!type) return nullptr;
        elements.push_back(type);
    }
    return m_context->tupleType(elements);
}

// Placeholders for literals whose element types are not known yet; they
// come back here when they resolve.
template <typename Placeholder> static Node* literalPlaceholder(NodeAssembler& assembler, NodeList elements)
{
    auto* node = new Placeholder(assembler.context()->placeholder<UnresolvedCall>(), NodeAssembler::nodesOf(elements),
                                 assembler.placeholderPosition(), assembler.scopeChain());
    // The placeholder needs its scope for later resolution, and the enclosing function has to be
    // marked, since patchUnresolved goes through the marked functions only.
    assembler.recordScope(node);
    assembler.markCurrentFunctionUnresolved();
    return node;
}

// The tuple type is derived from the element types in order, so an int and a float give a tuple of
// int and float. Unresolved elements are handled first, because their types would otherwise become
// part of the tuple type.
Node* NodeAssembler::tupleNode(NodeList elements)
{
    if (anyUnresolved(elements)) return literalPlaceholder<ASTTupleConstructor>(*this, elements);
    SymbolList types = emptySymbolList();
    for (size_t i = 0; i < elements.size(); ++i)
    {
        const Type* type = elements[i] ? elements[i]->type() : nullptr;
        // A nil element has a type, but one that says nothing about what the field should hold, so
        // it gets an error. A missing element or type returns null without a message of its own.
        if (!type || type == m_context->nilType())
        {
            if (type) reportError("nil is not allowed in this context");
            // The symbol list must be removed on this early exit just as on the normal path.
            removeSymbolList(types);
            return nullptr;
        }
        types.vector->push_back(const_cast<Type*>(type));
    }
    Type* tuple = declareTupleType(types);
    removeSymbolList(types);
    return tuple ? call(tuple, elements, true) : nullptr;
}

// The first element fixes the list's element type and the others must match it, so the caller has
// to pass at least one element. No common type is searched for: the order of the elements can
// decide whether a literal is accepted.
Node* NodeAssembler::listNode(NodeList elements)
{
    if (anyUnresolved(elements)) return literalPlaceholder<ASTListConstructor>(*this, elements);
    for (size_t i = 0; i < elements.size(); ++i)
        if (!elements[i] || !elements[i]->type()) return nullptr;
    const Type* element = elements[0]->type();
    // Checked before the list type is requested from the context, so that none is asked for over
    // an element it can't hold.
    if (!ListType::canHold(element))
    {
        freportError("unable to make a list of %s", qualifiedName(element).c_str());
        return nullptr;
    }
    const ListType* list = m_context->listType(element);
    for (size_t i = 1; i < elements.size(); ++i)
    {
        const Type* type = elements[i]->type();
        if (element->match(type)) continue;
        // The message counts elements from 1, so a mismatch at index 2 is reported as element 3.
        freportError("cannot construct \"%s\" list because of inconsistant element types: at element %d: \"%s\" "
                     "does not match expected \"%s\"",
                     qualifiedName(list).c_str(), int(i + 1), qualifiedName(type).c_str(),
                     qualifiedName(element).c_str());
        return nullptr;
    }
    return call(list, elements, true);
}

} // namespace Qz
