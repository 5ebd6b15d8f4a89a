/*
 * Builds a new function from an existing one by walking its body and assembling every node again,
 * either with some arguments fixed to values or with type variables bound to types. Both entry
 * points record the parameters' positions, make the new parameters and hand over to copy, which
 * gives the variables their counterparts before it translates the body. Calls are resolved anew
 * from the translated arguments, so the copy may use other overloads than the original. A node
 * that cannot be translated comes back as null and ends in an exception. The member lists only
 * grow, so one object makes one copy.
 */
#include "compiler/FunctionSpecializer.h"

#include "compiler/FunctionBody.h"
#include "compiler/TypeVariable.h"
#include "core/ASTNode.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "core/SymbolTable.h"
#include "core/UnresolvedSymbol.h"
#include "core/Variable.h"
#include "exec/Exception.h"
#include "exec/MachineRep.h"
#include "exec/QzProcess.h"
#include "exec/StructuralFunctions.h"

#include <string>

namespace Qz {

namespace {

// Copies name their variables by their position among the copied ones.
std::string copyName(size_t index) { return "v" + std::to_string(index); }

// Where an argument position found no parameter object of the original.
std::string positionName(size_t position) { return "p" + std::to_string(position); }

[[noreturn]] void cannotCopy() { throw InconsistantSignatureException(nullptr); }

// Used for arguments: a null one must stop the copy at once, before it gets into an argument list.
Node* required(Node* node)
{
    if (!node) cannotCopy();
    return node;
}

} // namespace

FunctionSpecializer::FunctionSpecializer(const Function* function, Process* process, Thread* thread)
    : m_assembler(function->context(), process, thread), m_function(function)
{
    // A copy is built whole: what it cannot resolve fails it.
    m_assembler.setAllowUnresolved(false);
}

ParameterVariable* FunctionSpecializer::openParameter(size_t position, const Type* type)
{
    const ParameterVariable* original = m_function->parameter(int(position));
    // A captured variable cannot stay open in a copy. partiallyEvaluate gets past this by binding
    // it to a value, as no parameter is opened for a bound position; specialize opens every
    // position and so refuses any function with captures.
    if (dynamic_cast<const FreeVariable*>(original)) cannotCopy();
    const std::string name = original ? original->name().str() : positionName(position);
    return new ParameterVariable(m_function->context(), name.c_str(), translateType(type), 3);
}

// `values` and `bound` are indexed by position, arguments and captured variables counted together.
// For f(a, b, c) with only b bound, m_parameters becomes {a, null, c}: the copy takes two
// arguments, and where the body reads b it gets values[1] as a constant.
Function* FunctionSpecializer::partiallyEvaluate(const ValueVector& values, const std::vector<bool>& bound)
{
    m_values = values;
    m_bound = bound;
    const size_t positions = size_t(m_function->numArgs() + m_function->numFreeVariables());
    for (size_t i = 0; i < positions; ++i)
    {
        if (const ParameterVariable* original = m_function->parameter(int(i))) m_positions[original] = i;
        m_parameters.push_back(isBound(i) ? nullptr : openParameter(i, m_function->argType(int(i))));
    }
    return copy(m_assembler.uniqueNameInScope("__lambda"), true);
}

// Every position keeps an open parameter here, only its type changes. The copy takes the
// original's name and goes into the original's scope, where it stands as another overload.
Function* FunctionSpecializer::specialize(const Bindings& bindings)
{
    m_bindings = bindings;
    const size_t positions = size_t(m_function->numArgs() + m_function->numFreeVariables());
    for (size_t i = 0; i < positions; ++i)
    {
        if (const ParameterVariable* original = m_function->parameter(int(i))) m_positions[original] = i;
        m_parameters.push_back(openParameter(i, m_function->argType(int(i))));
    }
    return copy(m_function->name(), false);
}

// With 'a bound to int, 'a gives int; an unbound variable, an ordinary type and null come back as
// they are.
const Type* FunctionSpecializer::translateType(const Type* type) const
{
    if (!type || !type->isTypeVariable()) return type;
    const auto bound = m_bindings.find(static_cast<const TypeVariable*>(type));
    return bound != m_bindings.end() ? bound->second : type;
}

Function* FunctionSpecializer::copy(Name name, bool anonymous)
{
    accumulateVariables(m_function);
    Context* context = m_function->context();
    m_assembler.newStackFrame();
    std::vector<ParameterVariable*, GCAllocator<ParameterVariable*>> parameters;
    // Bound positions hold null and are left out, so the new signature closes up while
    // m_parameters keeps the original positions.
    for (ParameterVariable* parameter : m_parameters)
        if (parameter) parameters.push_back(parameter);
    const unsigned attributes = m_function->baseAttributes() | Function::AttrLambda | Function::AttrPerNodeFunc;
    // Created without a body, because translating the body needs the function: its scope must be
    // open, and a return found on the way is recorded on it.
    m_new = new Function(context, name.c_str(), translateType(m_function->returnType()), int(parameters.size()),
                         parameters.data(), static_cast<Node*>(nullptr), attributes);
    // Must come before enterFunction, after which the assembler's current scope would be the new
    // function itself.
    if (anonymous)
        m_assembler.scope()->addAnonymousSymbol(m_new);
    else
        m_function->scope()->addSymbol(m_new);
    enterFunction(m_assembler, m_new);
    declareVariables();

    Node* body = nullptr;
    // A function with no body but with compiled code is wrapped: the copy's body is a single call
    // to it. With neither there is nothing to copy.
    if (m_function->body())
        body = translate(m_function->body());
    else if (m_function->compiledFunction())
        body = callDirectly();
    if (!body) cannotCopy();

    m_assembler.popScope();
    // The frame is closed only after the body is translated, so its size takes in every slot
    // declared on the way.
    m_new->setFrameSize(m_assembler.endStackFrame());
    setConvertedBody(m_assembler, m_new, body);
    return m_new;
}

// Collects the variables of the function and, by recursion, of the scopes nested in it. Overloads
// are followed because one table entry can stand for several symbols of the same name.
void FunctionSpecializer::accumulateVariables(const Symbol* scope)
{
    if (!scope->table()) return;
    for (SymbolTable::Iterator entry(scope->table()); !entry.atEnd(); ++entry)
        for (const Symbol* s = entry.symbol(); s; s = s->nextOverload())
        {
            // Tested before the general case, since a parameter is a Variable too. A bound one is
            // left out: it becomes a constant and needs no counterpart.
            if (const auto* parameter = dynamic_cast<const ParameterVariable*>(s))
            {
                const size_t position = m_positions.emplace(parameter, 0).first->second;
                if (!isBound(position)) m_variables.push_back(parameter);
            }
            else if (const auto* variable = dynamic_cast<const Variable*>(s))
                m_variables.push_back(variable);
            else if (dynamic_cast<const Namespace*>(s))
                accumulateVariables(s);
        }
}

// Fills the map from original to new variables that the translation looks up. A parameter maps to
// the one already opened at its position, while others are declared afresh; with {a, x} collected,
// a being a parameter, x becomes "v1". The new names need not match, as nodes refer to symbols and
// not to names.
void FunctionSpecializer::declareVariables()
{
    Context* context = m_function->context();
    for (size_t k = 0; k < m_variables.size(); ++k)
    {
        const Variable* variable = m_variables[k];
        if (const auto* parameter = dynamic_cast<const ParameterVariable*>(variable))
        {
            m_copies[variable] = m_parameters[m_positions[parameter]];
            continue;
        }
        const Type* type = translateType(variable->storageClass());
        const std::string name = copyName(k);
        if (dynamic_cast<const StackVariable*>(variable))
            m_copies[variable] = m_assembler.declareStackVariable(type, context->internName(name), 3);
        else if (dynamic_cast<const GlobalVariable*>(variable))
        {
            // A global declared inside the function gets a cell of its own, so the copy does not
            // share the original's. Its index is the size before growing: with 5 cells it takes
            // index 5 and the table grows to 6.
            GlobalCells& globals = m_assembler.process()->globals;
            auto* global = new GlobalVariable(context, name.c_str(), type, int32_t(globals.size()), 3, nullptr);
            globals.resize(globals.size() + 1);
            m_new->addSymbol(global);
            m_copies[variable] = global;
        }
    }
}

// The parameter must have a recorded, bound position, which translate checks before calling. A
// primitive value is taken over whole, any other only as its pointer.
Node* FunctionSpecializer::boundValue(const ParameterVariable* parameter)
{
    const Type* type = parameter->storageClass();
    auto* node = static_cast<DataNode*>(m_assembler.constant(type));
    const Value& value = m_values[m_positions[parameter]];
    if (type->isPrimitive())
        node->data = value;
    else
        node->data._Pointer = value._Pointer;
    return node;
}

// Passes every argument the original expects, in its order: with b of f(a, b) bound to 2, the body
// becomes f(a, 2). Open parameters are dereferenced, as the call takes their values and not
// references to them.
Node* FunctionSpecializer::callDirectly()
{
    NodeList arguments = m_assembler.emptyNodeList();
    for (size_t i = 0; i < m_parameters.size(); ++i)
    {
        Node* argument = nullptr;
        if (ParameterVariable* parameter = m_parameters[i])
            argument = m_assembler.dereferenceLValue(m_assembler.referenceVariable(parameter));
        else
        {
            auto* value = static_cast<DataNode*>(m_assembler.constant(m_function->argType(int(i))));
            value->data = m_values[i];
            argument = value;
        }
        m_assembler.newNodeList(required(argument));
    }
    Node* call = m_assembler.callFunction(m_function, arguments);
    m_assembler.removeNodeList(arguments);
    return call;
}

// With `from` 0 all arguments go into the list and the result is null. With `from` 1 the first is
// returned apart as the object: for x[i] the list holds i and the result is x. The caller removes
// the list.
Node* FunctionSpecializer::translateArguments(Node* node, size_t from, NodeList& list)
{
    list = m_assembler.emptyNodeList();
    for (size_t i = from; i < node->numArgs(); ++i)
        m_assembler.newNodeList(required(translate(node->arg(i))));
    return from > 0 && node->numArgs() > 0 ? required(translate(node->arg(0))) : nullptr;
}

// Chooses by the kind of the node's symbol: unresolved placeholder, function call, constant,
// parameter, other variable. Null means the node cannot be copied.
Node* FunctionSpecializer::translate(Node* node)
{
    if (!node) return nullptr;
    const Symbol* symbol = node->symbol;
    if (dynamic_cast<const UnresolvedSymbol*>(symbol)) return translatePlaceholder(node);
    if (const auto* function = dynamic_cast<const Function*>(symbol))
    {
        NodeList arguments;
        translateArguments(node, 0, arguments);
        const MachineRep* rep = node->type() ? node->type()->machineRep() : nullptr;
        // The node's function pointer shows whether the original call was dispatched through its
        // object. Such a call must stay a method call; resolving it as a plain overload would fix
        // its target.
        const bool dispatched = rep && (node->func == rep->callMethod || node->func == rep->invokeInterface);
        Node* call = dispatched ? m_assembler.callMethod(function, arguments)
                                : m_assembler.callBestOverloadedFunction(function, arguments);
        m_assembler.removeNodeList(arguments);
        // A data node carries a payload besides its arguments, which assembling the call anew does
        // not bring along.
        if (call && function->isDataNode())
            static_cast<DataNode*>(call)->data = static_cast<DataNode*>(node)->data;
        // setConvertedBody reads this flag: with it set, the body is attached as it is and not
        // cast to the return type.
        if (dynamic_cast<const ReturnFromFunction*>(function)) m_new->setHasReturnStatement(true);
        return call;
    }
    if (const auto* type = dynamic_cast<const Type*>(symbol))
    {
        auto* constant = static_cast<DataNode*>(m_assembler.constant(type));
        constant->data = static_cast<DataNode*>(node)->data;
        return constant;
    }
    // Only a bound parameter is replaced by its value here; an open one goes on to the variable
    // case below and is mapped to its new parameter.
    if (const auto* parameter = dynamic_cast<const ParameterVariable*>(symbol))
    {
        const auto position = m_positions.find(parameter);
        if (position != m_positions.end() && isBound(position->second)) return boundValue(parameter);
    }
    if (const auto* variable = dynamic_cast<const Variable*>(symbol)) return translateVariable(node, variable);
    return nullptr;
}

// A node yields either a reference or a value, and only its function pointer tells which. The left
// side of `x = 1` needs the reference, `x + 1` the value; so a reference is built in both cases
// and dereferenced when the original was not one.
Node* FunctionSpecializer::translateVariable(Node* node, const Variable* variable)
{
    const Type* type = variable->storageClass();
    const MachineRep* rep = type ? type->machineRep() : nullptr;
    if (!rep) return nullptr;
    Node* reference = nullptr;
    bool referenced = false;
    if (const auto* member = dynamic_cast<const MemberVariable*>(variable))
    {
        const auto* owner = dynamic_cast<const Type*>(member->scope());
        // A member can be referenced through its own type's representation or through that of the
        // type owning it, so both pointers are compared.
        referenced = node->func == rep->referenceClassMember ||
                     (owner && node->func == owner->machineRep()->referenceMember);
        Node* object = node->numArgs() > 0 ? translate(node->arg(0)) : nullptr;
        reference = object ? m_assembler.referenceMemberVariable(member, object) : nullptr;
    }
    else
    {
        const auto copy = m_copies.find(variable);
        const Variable* target = copy != m_copies.end() ? copy->second : nullptr;
        // A global declared outside the function is shared by the copy.
        if (!target && dynamic_cast<const GlobalVariable*>(variable)) target = variable;
        // A variable that has no counterpart and is not global, such as a local of another
        // function, cannot be reached from the copy.
        if (!target) return nullptr;
        referenced = node->func == rep->referenceStack || node->func == rep->referenceGlobal;
        reference = m_assembler.referenceVariable(target);
    }
    return referenced ? reference : m_assembler.dereferenceLValue(reference);
}

// Resolves a node the original left open, now that the types of its operands can be known.
// Branches that open `arguments` run on to the end, where the list is removed; the others return
// directly, as does an assignment that fails before its list is opened.
Node* FunctionSpecializer::translatePlaceholder(Node* node)
{
    Context* context = m_function->context();
    const Symbol* symbol = node->symbol;
    const ASTNode* placeholder = ASTNode::of(node);
    NodeList arguments;
    Node* result = nullptr;
    if (dynamic_cast<const UnresolvedConstructor*>(symbol))
    {
        // The placeholder's data holds the type to construct: with 'a bound to float, 'a(x) is
        // resolved as float(x).
        const auto* type = static_cast<const Type*>(static_cast<DataNode*>(node)->data._Pointer);
        translateArguments(node, 0, arguments);
        result = m_assembler.call(translateType(type), arguments, false);
    }
    else if (const auto* cast = dynamic_cast<const ASTCast*>(placeholder))
    {
        const Symbol* named = context->globalModule()->findSymbolByQualifiedName(cast->name(), true);
        const Type* type = nullptr;
        // A name can belong to several symbols, so the first one that is a type is taken.
        for (const Symbol* s = named; s && !type; s = s->nextOverload())
            type = dynamic_cast<const Type*>(s);
        Node* value = node->numArgs() > 0 ? translate(node->arg(0)) : nullptr;
        return type && value ? m_assembler.cast(value, translateType(type)) : nullptr;
    }
    else if (const auto* assign = dynamic_cast<const ASTAssign*>(placeholder))
    {
        const auto* left = dynamic_cast<const ASTStackReference*>(ASTNode::of(assign->arg(0)));
        const auto copy = left ? m_copies.find(left->variable()) : m_copies.end();
        // Only a copied variable whose type was left implicit is handled; any other left side
        // fails the copy.
        if (copy == m_copies.end() || !left->variable()->implicitType()) return nullptr;
        Node* right = translate(assign->arg(1));
        const Type* type = right ? right->type() : nullptr;
        if (!type) return nullptr;
        // The first assignment translated gives the variable its type, and later ones leave it
        // alone. A reference is stripped, so a right side of type int& makes an int variable. This
        // must precede the reference built below, which depends on the variable's type.
        if (copy->second->storageClass() == context->unresolvedType())
            copy->second->setStorageClass(type->isReferenceType()
                                              ? static_cast<const ReferenceType*>(type)->dereferencedType()
                                              : type);
        Node* target = m_assembler.referenceVariable(copy->second);
        if (!target) return nullptr;
        arguments = m_assembler.newNodeList(target);
        m_assembler.newNodeList(right);
        result = m_assembler.callBestFunction("=", arguments);
    }
    else if (dynamic_cast<const ASTIndexMember*>(placeholder))
        result = m_assembler.memberOperator("[]", translateArguments(node, 1, arguments), arguments);
    else if (const auto* call = dynamic_cast<const ASTCall*>(placeholder); call && !dynamic_cast<const ASTMemberCall*>(placeholder))
    {
        // For "[]" and "()" the first argument is the object or function being applied and is kept
        // out of the list; any other name takes all of them.
        if (call->name() == "[]")
            result = m_assembler.memberOperator("[]", translateArguments(node, 1, arguments), arguments);
        else if (call->name() == "()")
            result = m_assembler.call(translateArguments(node, 1, arguments), arguments, false);
        else
        {
            translateArguments(node, 0, arguments);
            result = m_assembler.callBestFunction(call->name().c_str(), arguments);
            // A return whose value was unresolved arrives here as a call by name, so the flag is
            // set here as well as in translate.
            if (result && dynamic_cast<const ReturnFromFunction*>(result->symbol)) m_new->setHasReturnStatement(true);
        }
    }
    else if (const auto* reference = dynamic_cast<const ASTStackReference*>(placeholder))
    {
        const auto copy = m_copies.find(reference->variable());
        Node* target = copy != m_copies.end() ? m_assembler.referenceVariable(copy->second) : nullptr;
        // The placeholder records whether the variable's value or a reference to it was wanted.
        return reference->valueWanted() ? m_assembler.dereferenceLValue(target) : target;
    }
    else if (dynamic_cast<const ASTDereference*>(placeholder))
        return node->numArgs() > 0 ? m_assembler.dereferenceLValue(translate(node->arg(0))) : nullptr;
    else
        return nullptr;
    m_assembler.removeNodeList(arguments);
    return result;
}

} // namespace Qz
