/*
 * Runs the recursive walk behind the visitor hooks, passing each node's depth and keeping parent
 * and childIndex current.
 */
#include "exec/NodeVisitor.h"

#include "exec/Node.h"

namespace Qz {

void NodeVisitor::preOrderVisit(Node*, size_t) {}
void NodeVisitor::postOrderVisit(Node*, size_t) {}
void NodeVisitor::childVisit(Node*, Node*, size_t) {}

void NodeVisitor::traverse()
{
    if (root) traverseRecursive(root, 0);
}

void NodeVisitor::traverseRecursive(Node* node, size_t depth)
{
    preOrderVisit(node, depth);
    // Deeper calls overwrite both fields; restoring them lets postOrderVisit see this node's own
    // parent and index again.
    Node* const outerParent = parent;
    const size_t outerIndex = childIndex;
    parent = node;
    for (size_t i = 0, n = node->numArgs(); i < n; ++i)
    {
        childIndex = i;
        childVisit(node, node->arg(i), i);
        traverseRecursive(node->arg(i), depth + 1);
    }
    parent = outerParent;
    childIndex = outerIndex;
    postOrderVisit(node, depth);
}

} // namespace Qz
