/*
 * Registers the algebra functions as global script symbols when the module is loaded. load() first
 * makes the two concrete matrix types, then gathers declarations that pair a script signature with
 * a node function, and publishes them together at the end. Signatures with fixed sizes state their
 * result type outright, while the pattern signatures go through FixedMatrixFunction, which works
 * it out for each call.
 */
#include "AlgebraModule.h"

#include "MatrixFunctions.h"

#include "compiler/QzLangContext.h"
#include "exec/Node.h"
#include "types/Declarations.h"
#include "types/NumberTypes.h"

#include <cstdarg>

namespace Qz {

AlgebraModule::~AlgebraModule() = default;

void AlgebraModule::load()
{
    auto* context = static_cast<QzLangContext*>(this->context());
    // Made first, because the signatures below refer to these two types by name.
    context->arrayType(context->floatType, 2, 4, 4);
    context->arrayType(context->floatType, 2, 3, 3);
    const char* m4 = "float[4,4]";
    const char* m3 = "float[3,3]";
    const char* any = "?fixed_array";
    // Declared into the global module, so that scripts call them unqualified.
    Declarations d(context);
    d.function("*", nodeFunc(mult_m44_m44), 0x61, m4, {m4, m4});
    d.function("*", nodeFunc(mult_m33_m33), 0x61, m3, {m3, m3});
    d.function("*", nodeFunc(mult_m44_v4), 0x61, "vector float[4]", {m4, "vector float[4]"});
    d.function("*", nodeFunc(mult_m44_v3), 0x61, "vector float[3]", {m4, "vector float[3]"});
    d.function("inverse", nodeFunc(inverse_m44), 0x60, m4, {m4});
    d.function("inverse", nodeFunc(inverse_m33), 0x60, m3, {m3});
    using F = Function;
    d.add(new FixedMatrixFunction(context, "inverse", nodeFunc(inverse_mXX), 0x60, F::DeclReturn, any, F::DeclArgs,
                                  any, F::DeclEnd));
    d.add(new FixedMatrixFunction(context, "transpose", nodeFunc(transpose_mXX), 0x60, F::DeclReturn, any,
                                  F::DeclArgs, any, F::DeclEnd));
    d.publish(context->globalModule());
}

FixedMatrixFunction::FixedMatrixFunction(Context* context, const char* name, NodeFunc f, unsigned attributes, ...)
    : Function(context, name)
{
    va_list items;
    va_start(items, attributes);
    init(f, attributes, items);
    va_end(items);
}

// The declared return is only a pattern, so the concrete type comes from the call: transpose of a
// float[3,3] has type float[3,3]. The call must have at least one argument.
const Type* FixedMatrixFunction::nodeReturnType(const Node* node) const
{
    return node->arg(0)->type();
}

} // namespace Qz
