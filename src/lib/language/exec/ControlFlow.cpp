#include "exec/ControlFlow.h"

#include "core/ListType.h"
#include "core/ReferenceType.h"
#include "exec/BoolType.h"
#include "exec/MachineRep.h"
#include "exec/NodePrinter.h"
#include "exec/Thread.h"
#include "exec/ValueAccess.h"
#include "types/DynamicArray.h"
#include "types/FixedArray.h"
#include "types/FixedArrayType.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace Qz::ControlFlow {

namespace {

constexpr uint32_t loopReasons = Thread::JumpContinue | Thread::JumpBreak;

bool condition(const Node* node, Thread& thread) { return node->evalAs<bool>(thread); }

// Runs a statement through its type, for kinds without a runner of their own.
void runThroughType(const Node& node, Thread& thread) { node.eval(thread); }

// A loop's statement, run for what it does: the runner of its kind is found
// once, so that each time round costs the statement's own node function only.
class Statement
{
  public:
    explicit Statement(const Node* node) : m_node(node), m_run(runnerOf(node)) {}
    void operator()(Thread& thread) const { m_run(*m_node, thread); }

  private:
    static MachineRep::Runner runnerOf(const Node* node)
    {
        const Type* type = node->type();
        const MachineRep* rep = type ? type->machineRep() : nullptr;
        return rep && rep->run ? rep->run : &runThroughType;
    }

    const Node* m_node;
    MachineRep::Runner m_run;
};

} // namespace

bool defaultBool(const Node&, Thread&) { return false; }

bool dereference(const Node& node, Thread& thread)
{
    return ValueAccess::load<bool>(node.arg(0)->evalAs<void*>(thread));
}

void* assign(const Node& node, Thread& thread)
{
    auto* reference = static_cast<bool*>(node.arg(0)->evalAs<void*>(thread));
    *reference = node.arg(1)->evalAs<bool>(thread);
    return reference;
}

bool logicalNot(const Node& node, Thread& thread) { return !condition(node.arg(0), thread); }

bool logicalAnd(const Node& node, Thread& thread)
{
    return condition(node.arg(0), thread) && condition(node.arg(1), thread);
}

bool logicalOr(const Node& node, Thread& thread)
{
    return condition(node.arg(0), thread) || condition(node.arg(1), thread);
}

bool conditionalExpr(const Node& node, Thread& thread)
{
    return condition(node.arg(0), thread) ? condition(node.arg(1), thread) : condition(node.arg(2), thread);
}

void ifThen(const Node& node, Thread& thread)
{
    if (condition(node.arg(0), thread)) node.arg(1)->eval(thread);
}

void ifThenElse(const Node& node, Thread& thread)
{
    if (condition(node.arg(0), thread))
        node.arg(1)->eval(thread);
    else
        node.arg(2)->eval(thread);
}

// Each loop sets its point once. A jump lands with the reason: both restore
// the stack, a break leaves, a continue goes on with the step the loop names.
// What changes between the point and a jump back to it lives in memory.

namespace {

// After a jump to the loop's point: whether it was a break, which ends the loop.
bool landedOnBreak(Thread& thread, int reason)
{
    thread.jumpPointRestore();
    if (reason != Thread::JumpBreak) return false;
    thread.jumpPointEnd();
    return true;
}

// The body while the test holds, or first once; a continue goes on with the test.
void conditionalLoop(const Node& node, Thread& thread, const Node* const test, const Statement body, bool bodyFirst)
{
    NodeFrame frame(node, thread);
    thread.jumpPointBegin(loopReasons);
    if (const int reason = qzSetJump(thread.jumpPoint()))
    {
        if (landedOnBreak(thread, reason)) return;
    }
    else if (bodyFirst)
        body(thread);
    while (condition(test, thread))
        body(thread);
    thread.jumpPointEnd();
}

} // namespace

void forLoop(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const Node* const test = node.arg(1);
    const Statement step(node.arg(2));
    const Statement body(node.arg(3));
    thread.jumpPointBegin(loopReasons);
    if (const int reason = qzSetJump(thread.jumpPoint()))
    {
        if (landedOnBreak(thread, reason)) return;
        step(thread);
    }
    else
        node.arg(0)->eval(thread);
    while (condition(test, thread))
    {
        body(thread);
        step(thread);
    }
    thread.jumpPointEnd();
}

void repeatLoop(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const int32_t count = node.arg(0)->evalAs<int32_t>(thread);
    if (count < 1) return;
    const Statement body(node.arg(1));
    volatile int32_t runs = 0;
    thread.jumpPointBegin(loopReasons);
    if (const int reason = qzSetJump(thread.jumpPoint()))
    {
        if (landedOnBreak(thread, reason)) return;
        runs = runs + 1;
    }
    while (runs < count)
    {
        body(thread);
        runs = runs + 1;
    }
    thread.jumpPointEnd();
}

void forEachList(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    void* const variable = node.arg(0)->evalAs<void*>(thread);
    const auto* reference = static_cast<const ReferenceType*>(node.arg(0)->type());
    const size_t size = reference->dereferencedType()->machineRep()->size;
    ClassInstance* volatile cell = static_cast<ClassInstance*>(node.arg(1)->evalAs<void*>(thread));
    if (!cell) return;
    const Statement body(node.arg(2));
    thread.jumpPointBegin(loopReasons);
    if (const int reason = qzSetJump(thread.jumpPoint()))
    {
        if (landedOnBreak(thread, reason)) return;
        cell = ListType::nextOf(cell);
    }
    while (cell)
    {
        std::memcpy(variable, ListType::valueOf(cell), size);
        body(thread);
        cell = ListType::nextOf(cell);
    }
    thread.jumpPointEnd();
}

namespace {

size_t elementCount(const DynamicArray* array) { return array->size() / array->elementSize(); }
size_t elementCount(const FixedArray* array) { return size_t(array->size()); }
// Whether the array still holds element i: a dynamic array may have shrunk.
bool holds(const DynamicArray* array, size_t i) { return (i + 1) * array->elementSize() <= array->size(); }
bool holds(const FixedArray*, size_t) { return true; }
size_t elementSize(const DynamicArray* array) { return array->elementSize(); }
size_t elementSize(const FixedArray* array) { return static_cast<const FixedArrayType*>(array->type)->elementSize(); }

// The loops over an array: the body once per element counted before the
// first run, with `each` preparing element i. The loop stops early when the
// array has become too short to hold element i.
template <typename Array, typename Each>
void overArray(const Node& node, Thread& thread, Each each)
{
    auto* const array = static_cast<Array*>(node.arg(1)->evalAs<void*>(thread));
    if (!array) return;
    const size_t count = elementCount(array);
    const Statement body(node.arg(2));
    volatile size_t i = 0;
    thread.jumpPointBegin(loopReasons);
    if (const int reason = qzSetJump(thread.jumpPoint()))
    {
        if (landedOnBreak(thread, reason)) return;
        i = i + 1;
    }
    for (; i < count && holds(array, i); i = i + 1)
    {
        each(array, size_t(i));
        body(thread);
    }
    thread.jumpPointEnd();
}

template <typename Array>
void forEachOf(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    void* const variable = node.arg(0)->evalAs<void*>(thread);
    const auto* reference = static_cast<const ReferenceType*>(node.arg(0)->type());
    const size_t size = reference->dereferencedType()->machineRep()->size;
    overArray<Array>(node, thread, [&](Array* array, size_t i) {
        std::memcpy(variable, array->element(i), std::min(size, elementSize(array)));
    });
}

template <typename Array>
void forIndexOf(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    void* const index = node.arg(0)->evalAs<void*>(thread);
    overArray<Array>(node, thread, [&](Array*, size_t i) {
        const auto value = int32_t(i);
        std::memcpy(index, &value, sizeof value);
    });
}

} // namespace

void forEachDynamicArray(const Node& node, Thread& thread) { forEachOf<DynamicArray>(node, thread); }
void forIndexDynamicArray(const Node& node, Thread& thread) { forIndexOf<DynamicArray>(node, thread); }
void forEachFixedArray(const Node& node, Thread& thread) { forEachOf<FixedArray>(node, thread); }
void forIndexFixedArray(const Node& node, Thread& thread) { forIndexOf<FixedArray>(node, thread); }

void whileLoop(const Node& node, Thread& thread)
{
    conditionalLoop(node, thread, node.arg(0), Statement(node.arg(1)), false);
}

void doWhileLoop(const Node& node, Thread& thread)
{
    conditionalLoop(node, thread, node.arg(1), Statement(node.arg(0)), true);
}

void breakLoop(const Node&, Thread& thread) { thread.jump(Thread::JumpBreak, 0, Value()); }

void continueLoop(const Node&, Thread& thread) { thread.jump(Thread::JumpContinue, 0, Value()); }

void assertion(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    if (condition(node.arg(0), thread)) return;
    std::ostringstream text;
    NodePrinter(node.arg(0), text, NodePrinter::Prefix).traverse();
    throw_assertion_failure(thread, text.str());
}

} // namespace Qz::ControlFlow
