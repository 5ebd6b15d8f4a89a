#ifndef QZ_EXEC_NODEPRINTER_H
#define QZ_EXEC_NODEPRINTER_H

#include "core/Type.h"
#include "exec/NodeVisitor.h"

#include <iosfwd>

namespace Qz {

// Writes a node tree to a stream: one line per node, each after its
// arguments and indented by its depth, or the prefix form "(f 1 2)" that
// assertion messages and printed function objects use.
class NodePrinter : public NodeVisitor
{
  public:
    enum Style : int
    {
        Tree = 0,
        Prefix = 1,
    };

    NodePrinter(Node* root, std::ostream& out, int style) : NodePrinter(root, out, nullptr, style) {}
    // Constants print with the value state of a caller that prints values too.
    NodePrinter(Node* root, std::ostream& out, Type::ValueOutputState* state, int style)
        : NodeVisitor(root), style(style), valueState(state), stream(out)
    {
    }

    void preOrderVisit(Node* node, size_t depth) override;
    void postOrderVisit(Node* node, size_t depth) override;
    void childVisit(Node* parent, Node* child, size_t index) override;

    // Any other style writes nothing.
    int style;
    Type::ValueOutputState* valueState;
    std::ostream& stream;
};

} // namespace Qz

#endif
