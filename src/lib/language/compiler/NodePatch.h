#ifndef QZ_COMPILER_NODEPATCH_H
#define QZ_COMPILER_NODEPATCH_H

#include "exec/NodeVisitor.h"

#include <cstddef>
#include <set>

namespace Qz {

class Function;
class Node;
class NodeAssembler;

// Resolves the placeholders of one function's body once the whole source is
// read: each placeholder resolves in the scopes of its source position and
// its result takes its place. A placeholder that still cannot be resolved is
// reported and ends the patch with UnresolvedFunctionException; a body that
// was one placeholder and resolves to something its function cannot return
// ends it with BadCastException.
class NodePatch : public NodeVisitor
{
  public:
    NodePatch(NodeAssembler* assembler, Function* function);

    void preOrderVisit(Node* node, size_t depth) override;
    void postOrderVisit(Node* node, size_t depth) override;
    void childVisit(Node* parent, Node* child, size_t index) override;

    // Walks the body with placeholder building off.
    void patch();

    NodeAssembler* assembler() const { return m_assembler; }
    Function* function() const { return m_function; }
    // Whether the patched function is a method.
    bool inMethod() const { return m_inMethod; }

  private:
    // A node chose its node function by its arguments' types when one was
    // still a placeholder: it chooses again for what replaced it, and so do
    // the nodes above it.
    void chooseAgain(Node* node);

    NodeAssembler* m_assembler;
    std::set<Node*> m_changed;
    Function* m_function;
    bool m_inMethod;
};

} // namespace Qz

#endif
