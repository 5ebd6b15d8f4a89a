#ifndef QZ_EXEC_TRYCATCH_H
#define QZ_EXEC_TRYCATCH_H

#include "exec/Node.h"

// The node functions of the exception class: its objects' construction,
// comparison, printing, copy and backtrace, and try, catch, throw and rethrow. The
// thread's current exception is the object being handled.
namespace Qz::TryCatch {

// A new object of the node's class, with an empty message.
void* construct(const Node& node, Thread& thread);
// The same with the string argument's text as message; nil is refused.
void* stringCast(const Node& node, Thread& thread);
// The same object, or equal messages; one nil side is unequal.
bool equals(const Node& node, Thread& thread);
// The message on the context's output, no line end; nil prints "nil".
void print(const Node& node, Thread& thread);
// A new object with the same message and no frames; nil is refused.
void* copy(const Node& node, Thread& thread);
// One string per frame of the object's backtrace, each the call it was in,
// after its source place when the context annotates; nil is refused.
void* backtrace(const Node& node, Thread& thread);

// Argument 0 the body, then the catch clauses. An error leaving the body
// becomes the current exception and the clauses are asked in order, after
// the stack is as it was at the try; with none that takes it, it is thrown
// on from here.
void qz__try(const Node& node, Thread& thread);
// Argument 0 binds the object to the catch variable, whose type's class
// must take it; argument 1 the clause body. Whether it took the exception.
bool qz__catch(const Node& node, Thread& thread);
bool qz__catch_all(const Node& node, Thread& thread);
void* qz__exception(const Node& node, Thread& thread);
// Makes the object current and adds the thread's frames to it.
[[noreturn]] void qz__throw_exception(const Node& node, Thread& thread);
// Throws any object, leaving the current exception as it is.
[[noreturn]] void qz__throw(const Node& node, Thread& thread);
[[noreturn]] void qz__rethrow(const Node& node, Thread& thread);

} // namespace Qz::TryCatch

#endif
