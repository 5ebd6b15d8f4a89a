#ifndef QZ_EXEC_BASEFUNCTIONS_H
#define QZ_EXEC_BASEFUNCTIONS_H

#include "exec/Node.h"

// Node functions that the built-in types and the compiler share for objects:
// references to them, identity, printing, allocation and abstract methods.
namespace Qz::BaseFunctions {

// The object stored where argument 0 (a reference) points.
void* dereference(const Node& node, Thread& thread);
// Stores argument 1 (an object) where argument 0 (a reference) points; the reference.
void* assign(const Node& node, Thread& thread);
// Whether arguments 0 and 1 are the same object.
bool eq(const Node& node, Thread& thread);
bool neq(const Node& node, Thread& thread);
inline bool equals(const Node& node, Thread& thread) { return eq(node, thread); }
// Argument 0, the object itself.
void* objIdent(const Node& node, Thread& thread);
// Argument 0 as its type prints it, on the context's output, without a line
// end; nil prints "nil" and a line end.
void print(const Node& node, Thread& thread);
// A new instance of the class whose method the node calls.
void* classAllocate(const Node& node, Thread& thread);
// A placeholder node that nothing patched: "attempted call to unresolved
// function" for a call, "attempted to reference unresolved symbol" otherwise,
// followed by the name in double quotes and the source position, both of the
// innermost placeholder the failure started from.
[[noreturn]] void unresolved(const Node& node, Thread& thread);
// The call of a method without implementation: AbstractCallException naming it.
[[noreturn]] void abstract(const Node& node, Thread& thread);

} // namespace Qz::BaseFunctions

#endif
