#ifndef QZ_COMPILER_NODESIMPLIFIER_H
#define QZ_COMPILER_NODESIMPLIFIER_H

#include "exec/NodeVisitor.h"

#include <cstddef>

namespace Qz {

class Context;
class Node;
class NodeAssembler;

// Collapses trivial blocks of a tree it is handed: a frame without variables
// becomes a statement list, and a statement list of one statement becomes
// that statement.
class NodeSimplifier : public NodeVisitor
{
  public:
    explicit NodeSimplifier(NodeAssembler* assembler);

    void preOrderVisit(Node* node, size_t depth) override;

    // The tree simplified: its root, which may be another node.
    Node* operator()(Node* tree);

  private:
    Context* m_context;
};

} // namespace Qz

#endif
