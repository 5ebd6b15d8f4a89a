/*
 * Node functions that work on object pointers: each evaluates its argument nodes on the given
 * thread and uses the pointers that come back. A reference here is the address of a slot holding
 * an object pointer, so `dereference` reads such a slot and `assign` overwrites one.
 * `classAllocate`, `unresolved` and `abstract` open a NodeFrame first, so it is in place when they
 * throw.
 */
#include "exec/BaseFunctions.h"

#include "core/ASTNode.h"
#include "core/Class.h"
#include "core/ClassInstance.h"
#include "core/Context.h"
#include "core/Type.h"
#include "core/UnresolvedSymbol.h"
#include "exec/Exception.h"
#include "exec/QzProcess.h"
#include "exec/ValueAccess.h"

#include <cstring>
#include <ostream>
#include <string>

namespace Qz::BaseFunctions {

void* dereference(const Node& node, Thread& thread)
{
    return ValueAccess::load<void*>(node.arg(0)->evalAs<void*>(thread));
}

void* assign(const Node& node, Thread& thread)
{
    // The slot is evaluated before the object, so side effects run in argument order. Only the
    // pointer is copied; both sides then share one object.
    void* slot = node.arg(0)->evalAs<void*>(thread);
    void* object = node.arg(1)->evalAs<void*>(thread);
    std::memcpy(slot, &object, sizeof object);
    return slot;
}

bool eq(const Node& node, Thread& thread)
{
    void* first = node.arg(0)->evalAs<void*>(thread);
    return first == node.arg(1)->evalAs<void*>(thread);
}

bool neq(const Node& node, Thread& thread) { return !eq(node, thread); }

void* objIdent(const Node& node, Thread& thread) { return node.arg(0)->evalAs<void*>(thread); }

void print(const Node& node, Thread& thread)
{
    auto* object = static_cast<Object*>(node.arg(0)->evalAs<void*>(thread));
    std::ostream& out = thread.process->context->outputStream();
    // Nil has no type to ask, so it is handled here. The type gets the address of the local
    // pointer, not the object.
    if (!object)
        out << "nil\n";
    else
        object->type->outputValue(out, static_cast<void*>(&object), false);
}

void* classAllocate(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // A node without a symbol, or whose symbol's scope is not a class, gives null here and throws
    // instead of allocating.
    const auto* instanceClass = dynamic_cast<const Class*>(node.symbol ? node.symbol->scope() : nullptr);
    if (!instanceClass) throw UnresolvableSymbolException(nullptr);
    return ClassInstance::allocate(instanceClass);
}

void unresolved(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    std::string name;
    std::string position = ", line 0, char 0";
    const Symbol* about = node.symbol;
    if (const ASTNode* unresolved = ASTNode::of(&node))
    {
        const ASTNode* placeholder = ASTNode::unresolvedCause(unresolved);
        about = placeholder->symbol;
        name = ASTNode::heldName(placeholder);
        const Name file = placeholder->sourceFileName;
        position = (file.isNull() ? std::string() : file.str()) + ", line " + std::to_string(placeholder->linenum) +
                   ", char " + std::to_string(placeholder->charnum);
    }
    const std::string suffix = " \"" + name + "\" at " + position;
    // The cast of a null symbol gives null, so a node without one counts as a reference.
    if (dynamic_cast<const UnresolvedCall*>(about)) throw UnresolvedFunctionException(thread, suffix, nullptr);
    throw UnresolvedReferenceException(thread, suffix, nullptr);
}

void abstract(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    throw AbstractCallException(thread, node.symbol ? node.symbol->name().str() : std::string(), nullptr);
}

} // namespace Qz::BaseFunctions
