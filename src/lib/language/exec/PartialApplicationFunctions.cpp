/*
 * Turns a function object and a set of fixed values into a new function object, for three
 * functions that share one template. partiallyApply evaluates the bound arguments in order, gives
 * them to FunctionSpecializer or PartialApplicator, and puts the function made into a fresh
 * FunctionObject. The constructors choose the template instance and declare the signature;
 * nodeReturnType reads the result type from the call node itself.
 */
#include "exec/PartialApplicationFunctions.h"

#include "compiler/FunctionSpecializer.h"
#include "compiler/PartialApplicator.h"
#include "core/FunctionType.h"
#include "exec/Exception.h"
#include "exec/Thread.h"

#include <string>
#include <vector>

namespace Qz {

namespace {

using F = Function;

// Fixed at compile time, it decides where the values begin and whether the body is specialized or
// wrapped.
enum class Method
{
    Curry,
    Evaluate,
    Apply,
};

template <Method method>
void* partiallyApply(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    auto* source = static_cast<FunctionObject*>(node.arg(1)->evalAs<void*>(thread));
    if (!source || !source->function) throw NilArgumentException(thread, nullptr);
    const Function* function = source->function;
    // Curry has the dispatch flag at argument 2, so its values begin one place later.
    const size_t first = method == Method::Curry ? 3 : 2;
    // Captured variables count as positions too: 2 arguments and 1 captured variable give 3, so a
    // Curry node needs 6 arguments.
    const size_t positions = size_t(function->numArgs() + function->numFreeVariables());
    PartialApplicator::ValueVector values(positions);
    std::vector<bool> bound(positions, false);
    // The subtraction is unsigned, so a node with fewer arguments than first must give 0 and not
    // wrap around.
    const size_t given = node.numArgs() > first ? node.numArgs() - first : 0;
    const bool evaluate = method == Method::Curry      ? function->isLambda()
                          : method == Method::Evaluate ? true
                                                       : !function->isLambda();
    const std::string failure =
        std::string(" during partial ") + (evaluate ? "evaluation" : "application") + " of " + function->name().str();
    if (given != positions) throw ProgramException(thread, InconsistantSignatureException(nullptr).what() + failure, nullptr);
    for (size_t k = 0; k < positions; ++k)
    {
        const Node* value = node.arg(first + k);
        // An open position is recognised by its symbol and not evaluated; its bound flag stays
        // false.
        if (dynamic_cast<const NoOp*>(value->symbol)) continue;
        values[k] = value->eval(thread);
        bound[k] = true;
    }
    // Read after the values and only for Curry, since argument 2 of the others is already a value.
    const bool dispatch = method == Method::Curry && node.arg(2)->evalAs<bool>(thread);
    try
    {
        if (evaluate)
        {
            const Function* made = FunctionSpecializer(function, thread.process, &thread).partiallyEvaluate(values, bound);
            return FunctionObject::allocate(made->type(), made);
        }
        const Function* made = PartialApplicator(function, thread.process, &thread, values, bound, dispatch).function();
        FunctionObject* object = FunctionObject::allocate(made->type(), made);
        object->sourceObject = source;
        return object;
    }
    catch (const Exception& e)
    {
        // Exceptions from making the function gain the failure text; those thrown while evaluating
        // the values arose outside this try and pass unchanged.
        throw ProgramException(thread, e.what() + failure, nullptr);
    }
}

const Type* resultType(const Function* function, const Node* node)
{
    // Null when argument 0's symbol is not a type; without a node or arguments the declared return
    // type serves.
    const Node* type = node && node->argv ? node->argv[0] : nullptr;
    return type ? dynamic_cast<const Type*>(type->symbol) : function->returnType();
}

} // namespace

Curry::Curry(Context* context)
    : StructuralFunction(context, "__curry", Qz::nodeFunc<void*>(partiallyApply<Method::Curry>),
                                 F::AttrPure | F::AttrNoSideEffects, F::DeclReturn, "?function", F::DeclArgs,
                                 "?function", "?function", "?bool_rep", "?varargs", F::DeclEnd)
{
}

DynamicPartialEvaluate::DynamicPartialEvaluate(Context* context)
    : StructuralFunction(context, "__partial_eval", Qz::nodeFunc<void*>(partiallyApply<Method::Evaluate>),
                                 F::AttrPure | F::AttrNoSideEffects, F::DeclReturn, "?function", F::DeclArgs,
                                 "?function", "?function", "?varargs", F::DeclEnd)
{
}

DynamicPartialApplication::DynamicPartialApplication(Context* context)
    : StructuralFunction(context, "__partial_apply", Qz::nodeFunc<void*>(partiallyApply<Method::Apply>),
                                 F::AttrPure | F::AttrNoSideEffects, F::DeclReturn, "?function", F::DeclArgs,
                                 "?function", "?function", "?varargs", F::DeclEnd)
{
}

const Type* Curry::nodeReturnType(const Node* node) const { return resultType(this, node); }

const Type* DynamicPartialEvaluate::nodeReturnType(const Node* node) const { return resultType(this, node); }

const Type* DynamicPartialApplication::nodeReturnType(const Node* node) const { return resultType(this, node); }

} // namespace Qz
