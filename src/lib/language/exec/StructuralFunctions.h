#ifndef QZ_EXEC_STRUCTURALFUNCTIONS_H
#define QZ_EXEC_STRUCTURALFUNCTIONS_H

#include "core/Function.h"
#include "exec/MachineRep.h"

namespace Qz {

// The built-in functions through which the compiler expresses statement
// lists, frames, returns, tail calls, casts between classes and interfaces,
// conditionals over objects and pattern tests. Most pick their node function
// per call node from the representation of the call's result type, so one
// function serves every kind of value. The language context keeps one
// instance of each; the base context makes AssignAsReference.
class StructuralFunction : public Function
{
  protected:
    // A native declaration: the items up to DeclEnd.
    StructuralFunction(Context* context, const char* name, NodeFunc own, unsigned attributes, ...);
};

// "__no_op": does nothing; an open position in partial application.
class NoOp : public StructuralFunction
{
  public:
    explicit NoOp(Context* context);
};

// A statement list: its value is the last statement's, its type the last
// statement's type (UnresolvableSymbolException for a list without one).
class StatementBlock : public StructuralFunction
{
  public:
    const Type* nodeReturnType(const Node* node) const override;
    // The block function of the call's type.
    NodeFunc func(Node* node) const override;

  protected:
    StatementBlock(Context* context, const char* name, NodeFunc own, unsigned attributes, NodeFunc MachineRep::*entry);

  private:
    NodeFunc MachineRep::*m_entry;
};

// "__statement_list".
class SimpleBlock : public StatementBlock
{
  public:
    explicit SimpleBlock(Context* context);
};

// "__pattern_block": a failed pattern test inside raises "pattern match failed".
class PatternBlock : public StatementBlock
{
  public:
    explicit PatternBlock(Context* context);
};

// "__frame": a data node whose data holds the block's frame size.
class FixedFrameBlock : public StatementBlock
{
  public:
    explicit FixedFrameBlock(Context* context);
};

// "__dynamic_cast": argument 0 a constant node whose symbol is the target
// class or interface, argument 1 the object; nil stays nil, an object that is
// no such thing raises "bad dynamic cast".
class DynamicCast : public StructuralFunction
{
  public:
    explicit DynamicCast(Context* context);
    const Type* nodeReturnType(const Node* node) const override;
};

// "__return", with a value or without: leaves the innermost activation.
class ReturnFromFunction : public StructuralFunction
{
  public:
    ReturnFromFunction(Context* context, bool withValue);
    // The value's type; without a value, the declared void.
    const Type* nodeReturnType(const Node* node) const override;
    // The return function of the value's type, or of void.
    NodeFunc func(Node* node) const override;
};

// Runs argument 0, a call of a function defined in the language, in place of
// the innermost activation.
class TailFuseReturn : public StructuralFunction
{
  public:
    TailFuseReturn(Context* context, const char* name);
    const Type* nodeReturnType(const Node* node) const override;
    NodeFunc func(Node* node) const override;
};

// "()": the call of a function object (argument 0) on the other arguments.
// Its node function returns the called function's result, so it comes from
// the representation of the declared return type.
class DynamicActivation : public StructuralFunction
{
  public:
    DynamicActivation(Context* context, const char* returnTypeName, const DeclStringList& argumentTypeNames);
};

// "?:" over objects: only the chosen branch is evaluated.
class NonPrimitiveCondExr : public StructuralFunction
{
  public:
    explicit NonPrimitiveCondExr(Context* context);
    // Argument 1's type, or argument 2's when argument 1 is nil.
    const Type* nodeReturnType(const Node* node) const override;
};

// "=": stores an object through a reference and yields the reference.
class AssignAsReference : public StructuralFunction
{
  public:
    explicit AssignAsReference(Context* context);
    // The reference's type: the declared result is a pattern.
    const Type* nodeReturnType(const Node* node) const override;
};

// "__pattern_test": false when a pattern inside fails, or with one argument;
// with a bool first argument, that bool (evaluating argument 1 when true);
// otherwise the pattern of argument 0 then argument 1, and true.
class PatternTest : public StructuralFunction
{
  public:
    explicit PatternTest(Context* context);
};

// "__bool_pattern_test": true, or a pattern failure.
class BoolPatternTest : public StructuralFunction
{
  public:
    explicit BoolPatternTest(Context* context);
};

// "__case_test": argument 0 (which stores the case value through its
// reference), then whether any further argument is true.
class CaseTest : public StructuralFunction
{
  public:
    explicit CaseTest(Context* context);
};

// "__case": argument 0 refers to a union value; the argument after it whose
// position is the value's tag number runs. Nil raises "nil argument to
// function", a tag without body "missing matching pattern for variant".
class VariantMatch : public StructuralFunction
{
  public:
    explicit VariantMatch(Context* context);
};

} // namespace Qz

#endif
