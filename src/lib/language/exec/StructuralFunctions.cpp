/*
 * Implements functions whose shape or result type is worked out node by node: statement blocks,
 * casts, returns, conditionals, pattern tests and union dispatch. The constructors pass a name,
 * native function, attributes and signature to StructuralFunction, directly or through
 * StatementBlock. The nodeReturnType overrides derive a type from the node's arguments, and the
 * func overrides fetch the entry from that type's MachineRep; the two must agree, because
 * evaluation calls the function in the type's native form. Pattern tests cooperate through a jump
 * point: patternTest sets it and boolPatternTest jumps to it on failure.
 */
#include "exec/StructuralFunctions.h"

#include "core/Class.h"
#include "core/ClassInstance.h"
#include "core/Context.h"
#include "core/Interface.h"
#include "core/Type.h"
#include "core/VariantInstance.h"
#include "core/VariantTagType.h"
#include "exec/BaseFunctions.h"
#include "exec/Blocks.h"
#include "exec/Exception.h"
#include "exec/Thread.h"

#include <cstdarg>
#include <cstdint>

namespace Qz {

namespace {

using F = Function;

// Declared argument counts reach this many at most.
constexpr intptr_t manyArguments = 0xffff;

// Argument i of a call node; null when the node has fewer.
const Node* argumentOf(const Node* node, size_t i)
{
    if (!node || !node->argv) return nullptr;
    // Stops at the terminating null, so no slot past it is read: with one argument, i = 2 ends at
    // k = 1.
    for (size_t k = 0; k < i; ++k)
        if (!node->argv[k]) return nullptr;
    return node->argv[i];
}

const Type* argumentTypeOf(const Node* node, size_t i)
{
    const Node* argument = argumentOf(node, i);
    return argument ? argument->type() : nullptr;
}

// The entry of the type's representation; null without either.
NodeFunc repEntry(const Type* type, NodeFunc MachineRep::*entry)
{
    const MachineRep* rep = type ? type->machineRep() : nullptr;
    return rep ? rep->*entry : nullptr;
}

// The result of the pattern tests: the context's bool type, by its name.
const char* boolTypeName(const Context* context)
{
    return context->boolType() ? context->boolType()->fullyQualifiedName().c_str() : "";
}

void doNothing(const Node&, Thread&) {}

void* dynamicCastTo(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // The target is named by argument 0's symbol; that node is not evaluated.
    const Symbol* target = node.arg(0)->symbol;
    const auto* targetClass = dynamic_cast<const Class*>(target);
    const auto* targetInterface = dynamic_cast<const Interface*>(target);
    if (targetClass || targetInterface)
    {
        auto* object = static_cast<Object*>(node.arg(1)->evalAs<void*>(thread));
        // Nil casts to any class or interface, and has no type to read below.
        if (!object) return nullptr;
        const auto* objectClass = dynamic_cast<const Class*>(object->type);
        if (objectClass && targetClass)
        {
            if (ClassInstance* cast = objectClass->dynamicCast(static_cast<ClassInstance*>(object), targetClass, true))
                return cast;
        }
        else if (objectClass && objectClass->implementation(targetInterface))
            return object;
    }
    // Reached when the class cast yields null, the interface is not implemented, the object's type
    // is no class, or the target is neither class nor interface.
    throw BadDynamicCastException(thread, nullptr);
}

void* chooseObject(const Node& node, Thread& thread)
{
    // Only the chosen branch is evaluated.
    return node.arg(0)->evalAs<bool>(thread) ? node.arg(1)->evalAs<void*>(thread) : node.arg(2)->evalAs<void*>(thread);
}

// A pattern failure inside jumps out of this frame to the test's point.
__attribute__((noinline)) bool testedPattern(const Node& node, Thread& thread)
{
    const Node* pattern = node.arg(0);
    const Node* body = argumentOf(&node, 1);
    if (!body)
    {
        pattern->eval(thread);
        return false;
    }
    // A pattern of another type than the test's own is run for its matching alone: its value is
    // ignored, and it fails by jumping away.
    if (pattern->type() != node.type())
    {
        pattern->eval(thread);
        body->eval(thread);
        return true;
    }
    if (!pattern->evalAs<bool>(thread)) return false;
    body->eval(thread);
    return true;
}

// Neither a failed pattern nor an error leaves the test's jump point behind.
bool patternTest(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // Taken before the jump point is set, so restoring it also drops that jump point.
    const Thread::StackRecord record(thread);
    thread.jumpPointBegin(Thread::JumpPatternFail);
    // Zero on the first pass; a pattern failure arrives here a second time with a nonzero value.
    if (qzSetJump(thread.jumpPoint()))
    {
        record.restore();
        return false;
    }
    try
    {
        const bool result = testedPattern(node, thread);
        thread.jumpPointEnd();
        return result;
    }
    catch (...)
    {
        record.restore();
        throw;
    }
}

bool boolPatternTest(const Node& node, Thread& thread)
{
    if (node.arg(0)->evalAs<bool>(thread)) return true;
    // Does not return: control resumes at the pattern-fail jump point, such as the one patternTest
    // sets, and the rest of the pattern is skipped.
    thread.jump(Thread::JumpPatternFail, 0, Value());
}

bool caseTest(const Node& node, Thread& thread)
{
    // Evaluated once for its effects; the value is dropped, and the tests after it run in order
    // until one is true.
    node.arg(0)->eval(thread);
    for (Node* const* test = node.argv + 1; *test; ++test)
        if ((*test)->evalAs<bool>(thread)) return true;
    return false;
}

// The body of the tag of the union value that argument 0 refers to.
void variantMatch(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // Argument 0 yields the address of the place that holds the object, so both the address and
    // the object are tested for null.
    auto* reference = static_cast<VariantInstance**>(node.arg(0)->evalAs<void*>(thread));
    const VariantInstance* object = reference ? *reference : nullptr;
    if (!object) throw NilArgumentException(thread, nullptr);
    const int64_t tag = object->tag()->tagNumber();
    // Bodies follow the value in tag order: tag 0 runs argument 1, tag 2 argument 3.
    const Node* body = argumentOf(&node, size_t(tag) + 1);
    // The sign test is needed as well: tag -1 would wrap to index 0 and pick the value node as its
    // body.
    if (tag < 0 || !body) throw MissingMatchException(thread, nullptr);
    body->eval(thread);
}

} // namespace

StructuralFunction::StructuralFunction(Context* context, const char* name, NodeFunc own, unsigned attributes, ...)
    : Function(context, name)
{
    // Every list passed here must end with F::DeclEnd, as init is given no count to stop at.
    va_list items;
    va_start(items, attributes);
    init(own, attributes, items);
    va_end(items);
}

// partiallyApply recognises an open position by this class and leaves the node unevaluated.
NoOp::NoOp(Context* context)
    : StructuralFunction(context, "__no_op", Qz::nodeFunc<void>(doNothing), F::AttrPure | F::AttrNoSideEffects,
                         F::DeclReturn, "void", F::DeclEnd)
{
}

// The entry names the slot of the last statement's representation that runs the block; the
// function is chosen per node because that representation differs from block to block.
StatementBlock::StatementBlock(Context* context, const char* name, NodeFunc own, unsigned attributes,
                               NodeFunc MachineRep::*entry)
    : StructuralFunction(context, name, own, attributes | F::AttrPerNodeFunc, F::DeclReturn, "void", F::DeclArgs, "?",
                         F::DeclOptional, "?varargs", F::DeclMaxArgs, manyArguments, F::DeclEnd),
      m_entry(entry)
{
}

// A block's value is its last statement's, so an empty block has no type and throws.
const Type* StatementBlock::nodeReturnType(const Node* node) const
{
    if (!node) return returnType();
    const Node* last = nullptr;
    for (Node* const* statement = node->argv; statement && *statement; ++statement)
        last = *statement;
    if (!last) throw UnresolvableSymbolException(nullptr);
    return last->type();
}

NodeFunc StatementBlock::func(Node* node) const
{
    return node ? repEntry(nodeReturnType(node), m_entry) : Function::func(nullptr);
}

// This and PatternBlock differ only in name and entry.
SimpleBlock::SimpleBlock(Context* context)
    : StatementBlock(context, "__statement_list", nullptr, 0, &MachineRep::simpleBlock)
{
}

PatternBlock::PatternBlock(Context* context)
    : StatementBlock(context, "__pattern_block", nullptr, 0, &MachineRep::patternBlock)
{
}

FixedFrameBlock::FixedFrameBlock(Context* context)
    : StatementBlock(context, "__frame", Qz::nodeFunc<void>(&Blocks<void>::frameBlock), F::AttrDataNode,
                     &MachineRep::frameBlock)
{
}

DynamicCast::DynamicCast(Context* context)
    : StructuralFunction(context, "__dynamic_cast", Qz::nodeFunc<void*>(dynamicCastTo), F::AttrPure, F::DeclReturn,
                         "?class_or_interface", F::DeclArgs, "?class_or_interface", "?class_or_interface", F::DeclEnd)
{
}

const Type* DynamicCast::nodeReturnType(const Node* node) const
{
    const Node* target = argumentOf(node, 0);
    return target ? dynamic_cast<const Type*>(target->symbol) : returnType();
}

// Without a value the argument list is empty: a null item ends it.
ReturnFromFunction::ReturnFromFunction(Context* context, bool withValue)
    : StructuralFunction(context, "__return", nullptr, F::AttrPerNodeFunc, F::DeclReturn, withValue ? "?" : "void",
                         F::DeclArgs, withValue ? "?" : nullptr, F::DeclEnd)
{
}

const Type* ReturnFromFunction::nodeReturnType(const Node* node) const
{
    if (numArgs() > 0) return argumentTypeOf(node, 0);
    return returnType();
}

NodeFunc ReturnFromFunction::func(Node* node) const
{
    if (!node) return Function::func(nullptr);
    // Null when the return has no value; the declared void then picks the entry.
    const Type* value = argumentTypeOf(node, 0);
    return repEntry(value ? value : returnType(), &MachineRep::functionReturnFunc);
}

TailFuseReturn::TailFuseReturn(Context* context, const char* name)
    : StructuralFunction(context, name, nullptr, F::AttrPerNodeFunc, F::DeclReturn, "?", F::DeclArgs, "?", F::DeclEnd)
{
}

const Type* TailFuseReturn::nodeReturnType(const Node* node) const
{
    return node ? argumentTypeOf(node, 0) : returnType();
}

// Type and entry both follow argument 0, the value being returned.
NodeFunc TailFuseReturn::func(Node* node) const
{
    return node ? repEntry(argumentTypeOf(node, 0), &MachineRep::tailFuse) : Function::func(nullptr);
}

DynamicActivation::DynamicActivation(Context* context, const char* returnTypeName,
                                     const DeclStringList& argumentTypeNames)
    : StructuralFunction(context, "()", nullptr,
                         F::AttrFunctionObjectCall | F::AttrPerNodeFunc | F::AttrPure | F::AttrPureIfArgsPure,
                         F::DeclReturn, returnTypeName, F::DeclArgList, &argumentTypeNames, F::DeclEnd)
{
}

NonPrimitiveCondExr::NonPrimitiveCondExr(Context* context)
    : StructuralFunction(context, "?:", Qz::nodeFunc<void*>(chooseObject), F::AttrPure | F::AttrNoSideEffects,
                         F::DeclReturn, "?non_primitive_or_nil", F::DeclArgs, "bool", "?non_primitive_or_nil",
                         "?non_primitive_or_nil", F::DeclEnd)
{
}

const Type* NonPrimitiveCondExr::nodeReturnType(const Node* node) const
{
    if (!node) return returnType();
    const Type* chosen = argumentTypeOf(node, 1);
    // A nil first branch leaves the type to the second: c ? nil : x has the type of x, and c ? nil
    // : nil stays nil.
    return chosen && chosen == context()->nilType() ? argumentTypeOf(node, 2) : chosen;
}

AssignAsReference::AssignAsReference(Context* context)
    : StructuralFunction(context, "=", Qz::nodeFunc<void*>(BaseFunctions::assign), 0, F::DeclReturn, "?", F::DeclArgs,
                         "?non_primitive_reference", "?non_primitive_or_nil", F::DeclEnd)
{
}

const Type* AssignAsReference::nodeReturnType(const Node* node) const
{
    return node ? argumentTypeOf(node, 0) : returnType();
}

PatternTest::PatternTest(Context* context)
    : StructuralFunction(context, "__pattern_test", Qz::nodeFunc<bool>(patternTest), 0, F::DeclReturn,
                         boolTypeName(context), F::DeclArgs, "?", F::DeclOptional, "?", F::DeclEnd)
{
}

// Failure jumps instead of yielding false, so a pattern-fail jump point must already be set when
// this node runs.
BoolPatternTest::BoolPatternTest(Context* context)
    : StructuralFunction(context, "__bool_pattern_test", Qz::nodeFunc<bool>(boolPatternTest), 0, F::DeclReturn,
                         boolTypeName(context), F::DeclArgs, "?", F::DeclOptional, "?", F::DeclEnd)
{
}

CaseTest::CaseTest(Context* context)
    : StructuralFunction(context, "__case_test", Qz::nodeFunc<bool>(caseTest), 0, F::DeclReturn, boolTypeName(context),
                         F::DeclArgs, "?reference", "?", F::DeclOptional, "?varargs", F::DeclMaxArgs, manyArguments,
                         F::DeclEnd)
{
}

// Arguments after the first are the bodies, one per tag number from 0 up; a tag past the last
// raises the missing match exception.
VariantMatch::VariantMatch(Context* context)
    : StructuralFunction(context, "__case", Qz::nodeFunc<void>(variantMatch), 0, F::DeclReturn, "void", F::DeclArgs,
                         "?reference", "?", F::DeclOptional, "?varargs", F::DeclMaxArgs, manyArguments, F::DeclEnd)
{
}

} // namespace Qz
