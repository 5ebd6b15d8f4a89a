#ifndef QZ_EXEC_PARTIALAPPLICATIONFUNCTIONS_H
#define QZ_EXEC_PARTIALAPPLICATIONFUNCTIONS_H

#include "exec/StructuralFunctions.h"

namespace Qz {

// The functions that make a new function object from a function object with
// some of its arguments fixed. Argument 0 is a constant whose symbol is the
// new object's function type, argument 1 the function object; then one value
// node per argument and per captured variable of its function, a "__no_op"
// call where the position stays open. The new function either wraps the old
// one (partial application) or is a copy of its body with the fixed values as
// constants (partial evaluation). A failure leaves as a program exception
// naming the function; a nil function object raises "nil argument to function".
// The value's type is argument 0's.
// "__curry": argument 2 a bool asking for dispatch on the receiver's class,
// the values after it. Anonymous functions are partially evaluated, others
// wrapped.
class Curry : public StructuralFunction
{
  public:
    explicit Curry(Context* context);
    const Type* nodeReturnType(const Node* node) const override;
};

// "__partial_eval": always partial evaluation.
class DynamicPartialEvaluate : public StructuralFunction
{
  public:
    explicit DynamicPartialEvaluate(Context* context);
    const Type* nodeReturnType(const Node* node) const override;
};

// "__partial_apply": anonymous functions are wrapped, others partially evaluated.
class DynamicPartialApplication : public StructuralFunction
{
  public:
    explicit DynamicPartialApplication(Context* context);
    const Type* nodeReturnType(const Node* node) const override;
};

} // namespace Qz

#endif
