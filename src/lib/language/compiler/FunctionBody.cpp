#include "compiler/FunctionBody.h"

#include "compiler/NodeAssembler.h"
#include "core/Function.h"
#include "exec/Exception.h"

namespace Qz {

void setConvertedBody(NodeAssembler& assembler, Function* function, Node* body)
{
    // Resolved first: an unresolved function would take the body's type as its result.
    const Type* result = function->returnType();
    if (!function->hasReturnStatement() && result)
    {
        body = assembler.cast(body, result);
        if (!body) throw BadCastException(nullptr);
    }
    function->setBody(body);
}

} // namespace Qz
