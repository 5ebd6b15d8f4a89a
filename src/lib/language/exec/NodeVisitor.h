#ifndef QZ_EXEC_NODEVISITOR_H
#define QZ_EXEC_NODEVISITOR_H

#include <cstddef>

namespace Qz {

class Node;

// Walks a node tree depth first, a node before its arguments and again after
// them, telling the hooks where it is. The base hooks do nothing.
class NodeVisitor
{
  public:
    NodeVisitor() = default;
    explicit NodeVisitor(Node* root) : root(root) {}
    virtual ~NodeVisitor() = default;

    virtual void preOrderVisit(Node* node, size_t depth);
    virtual void postOrderVisit(Node* node, size_t depth);
    // Before each argument is walked: its parent and its index.
    virtual void childVisit(Node* parent, Node* child, size_t index);

    void set(Node* newRoot) { root = newRoot; }
    // Walks from the root; without one, visits nothing.
    void traverse();
    void traverseRecursive(Node* node, size_t depth);

    Node* root = nullptr;
    // The node whose arguments are being walked; null outside a walk.
    Node* parent = nullptr;
    size_t childIndex = 0;
};

} // namespace Qz

#endif
