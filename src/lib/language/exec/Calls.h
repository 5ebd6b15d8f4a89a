#ifndef QZ_EXEC_CALLS_H
#define QZ_EXEC_CALLS_H

#include "exec/Node.h"

namespace Qz {

class Thread;

// The node functions through which trees call code, in the native type T of
// the callee's result; each representation holds the copies of its own T.
//
// An activation of a function defined in the language takes its frame from
// the thread's value stack and runs the body under one jump point, where a
// return or a tail call lands. Method, interface and function-object calls
// hand the callee a call node made in their own native frame: such nodes are
// not collector blocks, so a backtrace lists the evaluated node instead, and
// nothing there has a destructor a jump could skip.
template <typename T>
struct Calls
{
    // The node's function, its arguments evaluated into a new frame.
    static T functionActivationFunc(const Node& node, Thread& thread);
    // Leaves the current activation with argument 0's value (none for void).
    [[noreturn]] static T functionReturnFunc(const Node& node, Thread& thread);
    // The method of the node's name and signature in the run-time class of argument 0.
    static T callMethod(const Node& node, Thread& thread);
    // The implementation of the node's interface function in the class of argument 0.
    static T invokeInterface(const Node& node, Thread& thread);
    // The function of the function object that argument 0 yields, on the other arguments.
    static T dynamicActivation(const Node& node, Thread& thread);
};

// Runs argument 0, a call node, in place of the innermost activation.
[[noreturn]] void tailFuse(const Node& node, Thread& thread);

} // namespace Qz

#endif
