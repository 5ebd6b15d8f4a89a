/*
 * Rewrites a tree in place on the way down, so that a block is replaced before the walk leaves it,
 * and hands back whatever node ends up as the root.
 */
#include "compiler/NodeSimplifier.h"

#include "compiler/NodeAssembler.h"
#include "compiler/QzLangContext.h"
#include "exec/Node.h"
#include "exec/StructuralFunctions.h"

namespace Qz {

NodeSimplifier::NodeSimplifier(NodeAssembler* assembler) : m_context(assembler->context()) {}

Node* NodeSimplifier::operator()(Node* tree)
{
    set(tree);
    traverse();
    return root;
}

void NodeSimplifier::preOrderVisit(Node* node, size_t)
{
    const auto* language = static_cast<const QzLangContext*>(m_context);
    const Symbol* symbol = node->symbol;
    if (symbol == language->frameBlockFunction && static_cast<DataNode*>(node)->data._int == 0)
    {
        node->symbol = language->statementListFunction;
        node->func = language->statementListFunction->func(node);
    }
    // symbol was read before the rewrite above, so a frame that has just become a statement list
    // is not unwrapped in the same visit.
    if (symbol != language->statementListFunction || node->numArgs() != 1) return;
    Node* statement = node->arg(0);
    // The statement is detached first, so that deleting the list node leaves it alone.
    node->setArg(nullptr, 0);
    node->argv = nullptr;
    if (parent && parent != node)
        parent->setArg(statement, childIndex);
    else
        root = statement;
    node->deleteSelf();
}

} // namespace Qz
