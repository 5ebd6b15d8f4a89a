#include "exec/NodePrinter.h"

#include "core/ASTNode.h"
#include "core/Function.h"
#include "core/UnresolvedSymbol.h"
#include "exec/MachineRep.h"
#include "exec/Node.h"

#include <ostream>

namespace Qz {

namespace {

// A call, or a function named without arguments, is bracketed; so is a node
// without symbol that has arguments, and every placeholder. Opening and
// closing ask the same, so the brackets always pair.
bool bracketed(const Node* node)
{
    return node->numArgs() > 0 || dynamic_cast<const Function*>(node->symbol) ||
           dynamic_cast<const UnresolvedSymbol*>(node->symbol);
}

} // namespace

void NodePrinter::preOrderVisit(Node* node, size_t)
{
    if (style != Prefix) return;
    const Symbol* symbol = node->symbol;
    // A placeholder: its kind, and what it is about in brackets.
    if (dynamic_cast<const UnresolvedSymbol*>(symbol))
    {
        stream << "(" << symbol->name();
        if (const ASTNode* placeholder = ASTNode::of(node))
            if (dynamic_cast<const ASTName*>(placeholder) || dynamic_cast<const ASTSymbol*>(placeholder))
                stream << "[" << ASTNode::heldName(placeholder) << "]";
        return;
    }
    if (bracketed(node))
    {
        stream << "(";
        if (symbol) stream << symbol->fullyQualifiedName();
        return;
    }
    const auto* constantType = dynamic_cast<const Type*>(symbol);
    if (!constantType)
    {
        if (symbol) stream << symbol->fullyQualifiedName();
        return;
    }
    auto& data = const_cast<Value&>(static_cast<const DataNode*>(node)->data);
    if (valueState && constantType->machineRep())
        constantType->outputValueRecursive(stream, constantType->machineRep()->valuePointer(data), *valueState);
    else
        constantType->outputValue(stream, data, false);
}

void NodePrinter::childVisit(Node*, Node*, size_t)
{
    if (style == Prefix) stream << " ";
}

void NodePrinter::postOrderVisit(Node* node, size_t depth)
{
    if (style == Prefix)
    {
        if (bracketed(node)) stream << ")";
        return;
    }
    if (style != Tree) return;
    for (size_t i = 0; i < depth; ++i)
        stream << " ";
    if (node->symbol) node->symbol->outputNode(stream, node);
    stream << "\n";
}

} // namespace Qz
