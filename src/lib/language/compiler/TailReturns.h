#ifndef QZ_COMPILER_TAILRETURNS_H
#define QZ_COMPILER_TAILRETURNS_H

namespace Qz {

class Node;
class NodeAssembler;

// A function body whose every path ends in a return of a value, rewritten so
// that those returns are the body's value: "if (c) return a; return b;"
// becomes the choice between a and b. A return leaves its activation by a
// jump, which costs a call much more than falling off the end of the body.
// Null when some path does not end in such a return (the body stays as it
// is; its other returns still jump).
Node* foldTailReturns(NodeAssembler& assembler, Node* body);

} // namespace Qz

#endif
