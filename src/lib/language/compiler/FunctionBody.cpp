/*
 * Opens the scope of a generated function and, once the caller has built the body inside it,
 * attaches that body, so enterFunction comes first and setConvertedBody last.
 */
#include "compiler/FunctionBody.h"

#include "compiler/NodeAssembler.h"
#include "core/Function.h"
#include "core/Variable.h"
#include "exec/Exception.h"

namespace Qz {

void enterFunction(NodeAssembler& assembler, Function* function)
{
    assembler.pushScope(function, true);
    SymbolList declared = assembler.emptySymbolList();
    for (ParameterVariable* parameter : function->parameters())
        assembler.newSymbolList(parameter);
    assembler.declareParameters(declared);
    assembler.removeSymbolList(declared);
}

void setConvertedBody(NodeAssembler& assembler, Function* function, Node* body)
{
    // Resolved first: an unresolved function would take the body's type as its result.
    const Type* result = function->returnType();
    // With a return statement in the body, or no return type, nothing is converted; otherwise an
    // int body in a float function is cast to float.
    if (!function->hasReturnStatement() && result)
    {
        body = assembler.cast(body, result);
        if (!body) throw BadCastException(nullptr);
    }
    function->setBody(body);
}

} // namespace Qz
