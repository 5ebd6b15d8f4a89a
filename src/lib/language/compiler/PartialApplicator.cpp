/*
 * Builds a lambda whose body is a call of an existing function, all within the constructor. Each
 * position either gets a new parameter in the open vector or stays null there; generate() reads
 * that vector beside the values and turns parameters into loads and null entries into constants.
 * The order matters: the parameters exist before the function, the function is entered before its
 * body is generated, and frame and scope are closed before the body is attached.
 */
#include "compiler/PartialApplicator.h"

#include "compiler/FunctionBody.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/Variable.h"
#include "exec/Exception.h"

#include <string>

namespace Qz {

// m_callAsMethod holds only when the caller asks for it and the function is a MemberFunction;
// otherwise the call is a plain one.
PartialApplicator::PartialApplicator(const Function* function, Process* process, Thread* thread,
                                     const ValueVector& values, const std::vector<bool>& bound, bool callAsMethod)
    : m_assembler(function->context(), process, thread), m_function(function),
      m_callAsMethod(callAsMethod && dynamic_cast<const MemberFunction*>(function))
{
    m_assembler.setAllowUnresolved(false);
    Context* context = function->context();
    // Arguments come first, captured variables after them. Two arguments and one captured variable
    // make three positions; with bound {true, false, true} only open[1] is filled and the lambda
    // takes one parameter.
    const size_t positions = size_t(function->numArgs() + function->numFreeVariables());
    // Per position, the parameter standing for an open argument. Collected
    // memory: nothing else holds the new parameters until the function does.
    ParameterVector open(positions, nullptr);
    ParameterVector parameters;
    for (size_t i = 0; i < positions; ++i)
    {
        // A position past the end of bound counts as open.
        if (i < bound.size() && bound[i]) continue;
        const ParameterVariable* original = function->parameter(int(i));
        // A captured variable left open would have no value to run with.
        if (dynamic_cast<const FreeVariable*>(original)) throw InconsistantSignatureException(nullptr);
        // An argument without a parameter record is named by its position, "p1" for the second,
        // and takes its type from the signature.
        const std::string name = original ? original->name().str() : "p" + std::to_string(i);
        const Type* type = original ? original->storageClass() : function->argType(int(i));
        open[i] = new ParameterVariable(context, name.c_str(), type, 3);
        parameters.push_back(open[i]);
    }

    m_assembler.newStackFrame();
    m_new = new Function(context, m_assembler.uniqueNameInScope("__lambda").c_str(), function->returnType(),
                         int(parameters.size()), parameters.data(), static_cast<Node*>(nullptr),
                         Function::AttrLambda | Function::AttrPerNodeFunc);
    m_assembler.scope()->addAnonymousSymbol(m_new);
    enterFunction(m_assembler, m_new);

    Node* body = generate(values, open);
    if (!body) throw InconsistantSignatureException(nullptr);
    m_new->setFrameSize(m_assembler.endStackFrame());
    m_assembler.popScope();
    setConvertedBody(m_assembler, m_new, body);
}

Node* PartialApplicator::generate(const ValueVector& values, const ParameterVector& open)
{
    NodeList arguments = m_assembler.emptyNodeList();
    // A fixed position needs both an argument type and an entry in values. If either is lacking no
    // call is generated, and the constructor throws.
    for (size_t i = 0; i < open.size(); ++i)
    {
        Node* argument = nullptr;
        if (open[i])
            argument = m_assembler.dereferenceLValue(m_assembler.referenceVariable(open[i]));
        else if (const Type* type = m_function->argType(int(i)); type && i < values.size())
        {
            // The constant node is made for the type first and then given the fixed value as its
            // data.
            auto* value = static_cast<DataNode*>(m_assembler.constant(type));
            value->data = values[i];
            argument = value;
        }
        if (!argument) return nullptr;
        m_assembler.newNodeList(argument);
    }
    Node* call = m_callAsMethod ? m_assembler.callMethod(m_function, arguments)
                                : m_assembler.callFunction(m_function, arguments);
    m_assembler.removeNodeList(arguments);
    return call;
}

} // namespace Qz
