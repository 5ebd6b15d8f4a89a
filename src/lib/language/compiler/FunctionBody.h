#ifndef QZ_COMPILER_FUNCTIONBODY_H
#define QZ_COMPILER_FUNCTIONBODY_H

namespace Qz {

class Function;
class Node;
class NodeAssembler;

// Makes a generated function the current scope, its parameters taking the
// first slots of the frame opened for it.
void enterFunction(NodeAssembler& assembler, Function* function);

// Gives a generated function its body: a body holding a return statement as
// it is, any other converted to the return type, so that its value is what
// the function returns. BadCastException when there is no conversion.
void setConvertedBody(NodeAssembler& assembler, Function* function, Node* body);

} // namespace Qz

#endif
