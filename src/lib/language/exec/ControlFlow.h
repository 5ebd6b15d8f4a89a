#ifndef QZ_EXEC_CONTROLFLOW_H
#define QZ_EXEC_CONTROLFLOW_H

#include "exec/Node.h"

// The node functions of the bool operators and of the control-flow
// functions. Each loop pushes one jump point for the whole loop, where
// continue and break land; an exception passes through and leaves that
// point to the enclosing record.
namespace Qz::ControlFlow {

bool defaultBool(const Node& node, Thread& thread);
// The bool stored where argument 0 (a reference) points.
bool dereference(const Node& node, Thread& thread);
// Stores argument 1 where argument 0 points; the reference.
void* assign(const Node& node, Thread& thread);
bool logicalNot(const Node& node, Thread& thread);
// Argument 1 only when argument 0 is true.
bool logicalAnd(const Node& node, Thread& thread);
// Argument 1 only when argument 0 is false.
bool logicalOr(const Node& node, Thread& thread);
// Only the chosen branch.
bool conditionalExpr(const Node& node, Thread& thread);

void ifThen(const Node& node, Thread& thread);
void ifThenElse(const Node& node, Thread& thread);
// init, condition, step, body; a continue goes on with the step.
void forLoop(const Node& node, Thread& thread);
// count, body: the count is read once; a continue counts as a run.
void repeatLoop(const Node& node, Thread& thread);
// condition, body.
void whileLoop(const Node& node, Thread& thread);
// loop variable (a reference), list, body: the body once per element, in
// order, with the element copied into the loop variable; nil runs nothing.
void forEachList(const Node& node, Thread& thread);
// loop variable (a reference), dynamic array, body: the body once per
// element counted at the start, the element copied into the loop variable;
// nil runs nothing.
void forEachDynamicArray(const Node& node, Thread& thread);
// index variable (a reference), dynamic array, body: the body once per
// element with its index (an int) in the variable.
void forIndexDynamicArray(const Node& node, Thread& thread);
// The same over a fixed array.
void forEachFixedArray(const Node& node, Thread& thread);
void forIndexFixedArray(const Node& node, Thread& thread);
// body, condition.
void doWhileLoop(const Node& node, Thread& thread);
[[noreturn]] void breakLoop(const Node& node, Thread& thread);
[[noreturn]] void continueLoop(const Node& node, Thread& thread);
// A false argument fails with the argument printed in prefix form.
void assertion(const Node& node, Thread& thread);

} // namespace Qz::ControlFlow

#endif
