// Calls: candidates found in the scopes, the best overload chosen by the
// context, arguments converted, defaulted and captured, methods dispatched
// on their object, function values and placeholders for calls of names not
// known yet.
#include "compiler/NodeAssembler.h"
#include "compiler/SymbolQueries.h"

#include "compiler/FunctionSpecialization.h"
#include "compiler/QzLangContext.h"
#include "compiler/TypeVariable.h"
#include "core/ASTNode.h"
#include "core/Class.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/Interface.h"
#include "core/ReferenceType.h"
#include "core/Symbol.h"
#include "core/Type.h"
#include "core/TypePattern.h"
#include "core/UnresolvedSymbol.h"
#include "core/Variable.h"
#include "core/VariantTagType.h"
#include "core/VariantType.h"
#include "exec/BaseFunctions.h"
#include "exec/MachineRep.h"
#include "exec/Node.h"
#include "exec/StructuralFunctions.h"
#include "types/VoidType.h"

#include <algorithm>
#include <iostream>
#include <string>

namespace Qz {

namespace {

// Types whose values are objects that keep a reference count of their own.
constexpr uint16_t RetainableFlag = 0x20;

// A missing argument keeps its place with a null type, so the result lines up index for index with
// the arguments. callBestFunction relies on this when it tests args[i] and types[i] together.
std::vector<const Type*> typesOf(NodeList args)
{
    std::vector<const Type*> types;
    for (size_t i = 0; i < args.size(); ++i)
        types.push_back(args[i] ? args[i]->type() : nullptr);
    return types;
}

// Collects every symbol of the name that is of the requested kind and drops the others, such as a
// variable sharing the name. A null scope gives an empty list, so callers need not test it first.
template <typename Kind>
std::vector<const Function*> functionsIn(const Symbol* scope, Name name)
{
    std::vector<const Function*> out;
    std::vector<const Symbol*> found;
    if (scope) scope->findSymbols(name, found);
    for (const Symbol* s : found)
        if (const auto* f = dynamic_cast<const Kind*>(s)) out.push_back(f);
    return out;
}

// Yields null for a null context as well as for one that is not a QzLangContext. The four
// accessors below pass that on as a null result, which their users must expect;
// dynamicPartialEvalOrApply, for one, reports an error when there is no curry function.
const QzLangContext* language(const Context* context) { return dynamic_cast<const QzLangContext*>(context); }

} // namespace

const Function* NodeAssembler::noOpFunction() const
{
    const QzLangContext* c = language(m_context);
    return c ? c->noOpFunction : nullptr;
}

const Function* NodeAssembler::curryFunction() const
{
    const QzLangContext* c = language(m_context);
    return c ? c->curryFunction : nullptr;
}

const Type* NodeAssembler::voidType() const
{
    const QzLangContext* c = language(m_context);
    return c ? c->voidType : nullptr;
}

const Type* NodeAssembler::matchAnyType() const
{
    const QzLangContext* c = language(m_context);
    return c ? c->matchAnyTypePattern : nullptr;
}

// With a prefix scope only that scope is searched. Otherwise the candidates of all enclosing
// scopes are gathered, innermost first, so an inner function does not hide an outer one of the
// same name and overload matching decides between them. Earlier contents of the output are
// discarded.
bool NodeAssembler::findTypesInScope(Name name, FunctionVector& out) const
{
    out.clear();
    if (m_prefixScope)
        out = functionsIn<Function>(m_prefixScope, name);
    else
        for (const ScopeState* s = m_scope; s; s = s->parent)
        {
            const FunctionVector found = functionsIn<Function>(s->symbol, name);
            out.insert(out.end(), found.begin(), found.end());
        }
    return !out.empty();
}

// Unlike findTypesInScope this stops at the first hit, so here an inner symbol does hide an outer
// one. Within a scope the overload chain is walked past symbols of other kinds: looking for a
// Variable skips a Function of that name and goes on.
template <typename T>
T* NodeAssembler::findTypeInScope(Name name) const
{
    auto firstIn = [name](const Symbol* scope) -> T* {
        for (Symbol* s = scope ? scope->findSymbol(name) : nullptr; s; s = s->nextOverload())
            if (auto* kind = dynamic_cast<T*>(s)) return kind;
        return nullptr;
    };
    if (m_prefixScope) return firstIn(m_prefixScope);
    for (const ScopeState* s = m_scope; s; s = s->parent)
        if (T* found = firstIn(s->symbol)) return found;
    return nullptr;
}

// The template body lives in this source file, so other translation units can link only against
// the kinds instantiated here. Searching for a further kind from elsewhere needs another line.
template Function* NodeAssembler::findTypeInScope<Function>(Name) const;
template Variable* NodeAssembler::findTypeInScope<Variable>(Name) const;
template TypeVariable* NodeAssembler::findTypeInScope<TypeVariable>(Name) const;

// Looks the name up without interning it, and returns null with no report when the name or a
// function for it is not found. Once there are candidates, the overload taking a candidate list
// does the work and its own reporting.
Node* NodeAssembler::callBestFunction(const char* name, NodeList args)
{
    const Name interned = m_context->lookupName(name ? name : "");
    if (interned.isNull()) return nullptr;
    FunctionVector candidates;
    if (!findTypesInScope(interned, candidates)) return nullptr;
    return callBestFunction(candidates, args);
}

// Starts from the first overload, so it does not matter which member of the overload set the
// caller holds. Scopes are not searched: only the functions chained to this one compete.
Node* NodeAssembler::callBestOverloadedFunction(const Function* function, NodeList args)
{
    FunctionVector candidates;
    for (const Symbol* s = function->firstOverload(); s; s = s->nextOverload())
        if (const auto* f = dynamic_cast<const Function*>(s)) candidates.push_back(f);
    return callBestFunction(candidates, args);
}

// Matches the types and, for a polymorphic winner, puts the specialised function in its place and
// calls the match exact, so callers need no polymorphic case. The kind means something only when a
// function is returned; test the result first.
const Function* NodeAssembler::chooseOverload(const FunctionVector& candidates, const std::vector<const Type*>& types,
                                              int& kind)
{
    Bindings bindings;
    Context::MatchType match = Context::CommutativeMatch;
    const Function* winner = m_context->matchFunction(candidates, types, bindings, match);
    if (winner && match == Context::PolymorphicMatch)
    {
        winner = specializeForCall(*this, winner, bindings, types);
        match = Context::ExactMatch;
    }
    kind = match;
    return winner;
}

// Brings one argument to the form its parameter needs: converted first, then retained where
// required. A null result means the error has been reported, either here or where the argument was
// compiled, so callers just give up the call.
Node* NodeAssembler::prepareArgument(const Function* function, Node* argument, const Type* parameterType, int index)
{
    // An argument that failed to compile has been reported already.
    if (!argument) return nullptr;
    Node* prepared = argument;
    // Types are compared by address. A pattern parameter has no concrete type to convert to, so
    // the argument goes through as it is, and so does one whose parameter type is null.
    if (parameterType && !parameterType->isPattern() && argument->type() != parameterType)
        prepared = cast(argument, parameterType);
    if (!prepared)
    {
        freportError("cannot convert argument %d of function \"%s\" from \"%s\" to \"%s\"", index,
                     qualifiedName(function).c_str(), qualifiedName(argument->type()).c_str(),
                     qualifiedName(parameterType).c_str());
        return nullptr;
    }
    const Type* type = prepared->type();
    // The flag is read from the converted type, since a cast may turn a plain value into a counted
    // object or the reverse. Native functions get a retained argument only if they declare that
    // they retain their arguments; functions that are not native get one whenever the type is
    // counted.
    if (type && (type->typeFlags() & RetainableFlag) && (!function->isNative() || function->retainsArguments()))
        prepared = retain(prepared);
    return prepared;
}

// The index counts through the function's whole parameter list, in which the captured variables
// follow the ordinary arguments. For a function with 2 arguments and 1 capture, the capture is
// index 2. Failure is reported here.
Node* NodeAssembler::freeVariableValue(const Function* function, int index)
{
    // The very local the function captured, reached from the calling frame:
    // another variable of the same name there is not it, and a local whose
    // frame has ended (a module's, called from outside) cannot be bound.
    const ParameterVariable* parameter = function->parameter(index);
    const auto* capture = dynamic_cast<const FreeVariable*>(parameter);
    const Variable* variable = capture && capture->captured() ? frameVariableFor(capture->captured()) : nullptr;
    Node* value = variable ? dereferenceVariable(variable) : nullptr;
    if (!value)
        freportError("unable to bind free variable \"%s\" in function \"%s\"", parameter ? parameter->name().c_str() : "",
                     qualifiedName(function).c_str());
    return value;
}

// The candidates must not be empty, because the front one supplies the name for placeholders. The
// steps run in a fixed order: reject or postpone unresolved arguments, choose the function,
// reorder the arguments, fill the node, and only then reduce it.
Node* NodeAssembler::callBestFunction(const FunctionVector& candidates, NodeList args)
{
    std::vector<const Type*> types = typesOf(args);
    // One argument without a usable type is enough to stop, as overloads cannot be matched against
    // it. When unresolved code is allowed the whole call becomes a placeholder; otherwise the
    // candidates are listed as an error. A null argument is left for prepareArgument or the
    // matching to deal with.
    for (size_t i = 0; i < args.size(); ++i)
        if (args[i] && (!types[i] || isUnresolvedType(types[i])))
        {
            if (m_allowUnresolved)
                return unresolvableCall(candidates.front()->fullyQualifiedName(), args, nullptr);
            showOptions(candidates, args);
            return nullptr;
        }

    int kind = 0;
    const Function* function = chooseOverload(candidates, types, kind);
    if (!function)
    {
        // Inside a method, a method of its class may be meant, called on "this".
        const MemberFunction* method = nullptr;
        // Takes the nearest enclosing member function, passing over scopes of other kinds in
        // between, such as blocks nested in the method.
        for (const ScopeState* s = m_scope; s && !method; s = s->parent)
            method = dynamic_cast<const MemberFunction*>(s->symbol);
        if (method && method->parameter(0))
        {
            const auto* methodClass = dynamic_cast<const Class*>(method->scope());
            FunctionVector kept;
            // Counts the object that would be put in front. Calling with 1 argument a method that
            // takes exactly 2, the object included, gives a count of 2 and keeps it.
            const int count = int(args.size()) + 1;
            for (const Function* candidate : candidates)
            {
                const auto* candidateClass = dynamic_cast<const Class*>(candidate->scope());
                // A candidate qualifies if it is declared in the same scope as the method or in a
                // class that the method's class derives from, so inherited methods can be called
                // without naming the object.
                const bool ours = candidate->scope() == method->scope() ||
                                  (methodClass && candidateClass && methodClass->isA(candidateClass));
                if (ours && candidate->minArgs() <= count && count <= candidate->maxArgs()) kept.push_back(candidate);
            }
            if (!kept.empty())
            {
                // The retry starts over with one argument more. If it fails too, the count has
                // grown again: a candidate taking exactly 2 is then tested against 3 and dropped,
                // which ends the recursion and leads to the placeholder or the error below.
                insertNodeAtFront(args, dereferenceVariable(method->parameter(0)));
                return callBestFunction(kept, args);
            }
        }
        if (m_allowUnresolved) return unresolvableCall(candidates.front()->name(), args, nullptr);
        showOptions(candidates, args);
        return nullptr;
    }

    // The function matched with its two operands exchanged, so the arguments are exchanged before
    // any is converted; otherwise each would be cast to the other's parameter type.
    if (kind == Context::CommutativeMatch)
    {
        if (args.size() != 2)
        {
            reportError("TypeMatch not implemented for function signatures");
            return nullptr;
        }
        std::swap(args[0], args[1]);
        std::swap(types[0], types[1]);
    }

    // Slots are laid out as given arguments, then defaults, then captures. With 1 argument given
    // to a function of 3 parameters and 1 capture, count is 1, argumentSlots is 3 and slots is 4:
    // slot 0 is given, 1 and 2 are defaults, 3 is the capture. With a repeating pattern
    // argumentSlots stays at count, so no defaults are added.
    const int count = int(args.size());
    int slots = count;
    if (kind == Context::ArgumentCountMatch && function->hasParameterObjects() && !function->hasRepeatingPattern())
        slots = function->maxArgs();
    const int argumentSlots = slots;
    slots += function->numFreeVariables();

    Node* node = newNode(function, slots);
    std::vector<const Type*> expanded;
    // Parameter types are expanded to the number of arguments given, so that a repeating parameter
    // yields a type for each. Where there is no type, null is passed and the argument is not
    // converted.
    function->expandArgTypes(expanded, size_t(count));
    for (int k = 0; k < count; ++k)
    {
        const Type* parameterType = k < function->maxArgs() && size_t(k) < expanded.size() ? expanded[size_t(k)]
                                                                                            : nullptr;
        Node* argument = prepareArgument(function, args[size_t(k)], parameterType, k);
        if (!argument) return nullptr;
        node->setArg(argument, size_t(k));
    }
    // Defaults are added as constants of the parameter's storage class holding its stored default
    // value. They do not pass through prepareArgument, so they are neither cast nor retained here.
    if (kind == Context::ArgumentCountMatch && function->hasParameterObjects())
        for (int k = count; k < argumentSlots; ++k)
        {
            const ParameterVariable* parameter = function->parameter(k);
            if (!parameter) continue;
            Node* defaulted = constant(parameter->storageClass());
            static_cast<DataNode*>(defaulted)->data = parameter->defaultValue();
            node->setArg(defaulted, size_t(k));
        }
    for (int k = argumentSlots; k < slots; ++k)
    {
        Node* value = freeVariableValue(function, k);
        if (!value) return nullptr;
        node->setArg(value, size_t(k));
    }

    // Such a function picks its code from the node itself, so it is asked once the arguments,
    // defaults and captures are in place.
    if (function->perNodeFunc()) node->func = function->func(node);
    if (function->isFunctionObjectCall())
    {
        node = functionReduce(function, node);
        // The reduction may hand back a node for another function. The local must follow it,
        // because the test for an unresolved body and constReduce below have to concern the
        // function the node really calls.
        if (const auto* symbol = dynamic_cast<const Function*>(node->symbol)) function = symbol;
    }
    // A function whose body still holds placeholders is kept out of constant reduction;
    // markCurrentFunctionUnresolved sets the flag tested here.
    if (m_reduceConstants && !function->hasUnresolvedBody()) return constReduce(function, node);
    return node;
}

void NodeAssembler::showArgs(NodeList args)
{
    std::ostream& out = m_context->errorStream();
    for (size_t i = 0; i < args.size(); ++i)
    {
        const Type* type = args[i] ? args[i]->type() : nullptr;
        out << (i ? ", " : "") << (type ? qualifiedName(type) : std::string("unresolved type"));
    }
    out.flush();
}

// Continues the message opened by error() on the same error stream, then lists the candidates
// numbered from 1. A null argument prints as "*unresolved*", while a node that has no type prints
// as "unresolved type".
void NodeAssembler::showOptions(const FunctionVector& candidates, NodeList args)
{
    const size_t count = args.size();
    const std::string name = candidates.empty() ? std::string() : candidates.front()->name().str();
    m_context->error("No match found for function \"%s\" with %zu argument%s: ", name.c_str(), count,
                     count == 1 ? "" : "s");
    std::ostream& out = m_context->errorStream();
    for (size_t i = 0; i < count; ++i)
    {
        out << (i ? ", " : "");
        const Node* node = args[i];
        if (!node)
            out << "*unresolved*";
        else if (!node->type())
            out << "unresolved type";
        else
            out << qualifiedName(node->type());
    }
    out << std::endl;
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        out << "  Option #" << i + 1 << ": ";
        candidates[i]->output(out);
        out << std::endl;
    }
    out.flush();
}

// Builds a call only if some overload has precisely these types, compared by address; nothing is
// cast, retained, defaulted or reduced. Unresolved arguments are reported, but finding no such
// overload just returns null, leaving the caller to decide.
Node* NodeAssembler::callExactOverloadedFunction(const Function* function, NodeList args)
{
    const size_t count = args.size();
    for (size_t i = 0; i < count; ++i)
        if (!args[i] || !args[i]->type() || isUnresolvedType(args[i]->type()))
        {
            freportError("error calling NodeAssembler::callExactOverloadedFunction(): argument %zu to function \"%s\" "
                         "is unresolved",
                         i, qualifiedName(function).c_str());
            return nullptr;
        }
    for (const Symbol* s = function->firstOverload(); s; s = s->nextOverload())
    {
        const auto* g = dynamic_cast<const Function*>(s);
        // Captured values must be passed explicitly and are counted: a function of 2 arguments and
        // 1 free variable is considered only for 3 arguments.
        if (!g || size_t(g->numArgs() + g->numFreeVariables()) != count) continue;
        bool same = true;
        for (size_t i = 0; i < count && same; ++i)
            same = g->argType(int(i)) == args[i]->type();
        if (!same) continue;
        Node* node = newNode(g, int(count));
        node->symbol = g;
        node->func = g->func(node);
        for (size_t i = 0; i < count; ++i)
            node->setArg(args[i], i);
        return node;
    }
    return nullptr;
}

// Calls this very function, with no choice among overloads and no defaults. The caller supplies a
// value for each argument and each free variable; any other count is reported through showOptions.
// Arguments are still converted and retained as in callBestFunction.
Node* NodeAssembler::callFunction(const Function* function, NodeList args)
{
    const size_t count = args.size();
    if (count != size_t(function->numArgs() + function->numFreeVariables()))
    {
        showOptions({function}, args);
        return nullptr;
    }
    Node* node = newNode(function, int(count));
    for (size_t i = 0; i < count; ++i)
    {
        Node* argument = args[i];
        if (!argument || !argument->type() || isUnresolvedType(argument->type()))
        {
            freportError("error calling NodeAssembler::callFunction(): argument %zu to function \"%s\" is unresolved",
                         i, qualifiedName(function).c_str());
            return nullptr;
        }
        // A failed conversion fails the call: no call is built with an argument missing.
        argument = prepareArgument(function, argument, function->argType(int(i)), int(i));
        if (!argument) return nullptr;
        node->setArg(argument, i);
    }
    if (function->isFunctionObjectCall())
    {
        node = functionReduce(function, node);
        if (const auto* symbol = dynamic_cast<const Function*>(node->symbol)) function = symbol;
    }
    if (m_reduceConstants && !function->hasUnresolvedBody()) return constReduce(function, node);
    return node;
}

// Chooses the overload statically, then replaces the node's code with the dispatching entry so
// that the object decides at run time which implementation runs. It also releases the argument
// list, whether or not the call could be built, whereas callFunction leaves the list to its
// caller.
Node* NodeAssembler::callMethod(const Function* function, NodeList args)
{
    Node* node = callBestOverloadedFunction(function, args);
    if (node)
    {
        // The entry comes from the machine representation of the call's result type, since each
        // representation has its own. An interface is tested first. The second test looks at the
        // node's symbol, not at the function passed in, because the overload choice or a reduction
        // may have changed it.
        const MachineRep* rep = node->type() ? node->type()->machineRep() : nullptr;
        if (rep && dynamic_cast<const Interface*>(function->scope()))
            node->func = rep->invokeInterface;
        else if (rep && dynamic_cast<const MemberFunction*>(node->symbol))
            node->func = rep->callMethod;
    }
    removeNodeList(args);
    return node;
}

// Builds a second list with the object in front, which the other overload releases. The list
// passed in is left as it was.
Node* NodeAssembler::callMethod(const Function* function, Node* object, NodeList args)
{
    NodeVector nodes{object};
    const std::vector<Node*> rest = nodesOf(args);
    nodes.insert(nodes.end(), rest.begin(), rest.end());
    return callMethod(function, newNodeList(nodes));
}

// Functions take precedence: the name is tried as a variable holding a callable value only when no
// candidate function was found. A type as symbol means construction.
Node* NodeAssembler::call(const Symbol* symbol, NodeList args, bool dynamicDispatch)
{
    FunctionVector candidates;
    if (const auto* type = dynamic_cast<const Type*>(symbol))
    {
        // The constructors of a type variable are not known until it is bound, so a placeholder
        // keeps the type and the arguments.
        if (type->isTypeVariable()) return unresolvableConstructor(type, args);
        const bool ownConstructors = dynamic_cast<const Class*>(type) || dynamic_cast<const VariantType*>(type) ||
                                     dynamic_cast<const VariantTagType*>(type);
        // Constructors are functions named like the type, sought inside the type first. If there
        // are none, functions of that name in the scope around the type are used and no object is
        // allocated in advance.
        if (ownConstructors) candidates = functionsIn<Function>(type, type->name());
        if (!candidates.empty())
        {
            if (const Function* allocate = firstFunctionIn(type, m_context->internName("__allocate")))
            {
                // The constructor works on an object that already exists, so the new object
                // becomes its first argument: a call written with 2 arguments is matched with 3.
                Node* object = callBestOverloadedFunction(allocate, emptyNodeList());
                if (!object) return nullptr;
                insertNodeAtFront(args, object);
                return callBestFunction(candidates, args);
            }
        }
        else
            candidates = functionsIn<Function>(type->scope(), type->name());
    }
    else
        findTypesInScope(symbol->name(), candidates);

    if (!candidates.empty())
    {
        const bool open = containsNoOps(args);
        // True when methods and plain functions compete under one name. The winner must then be
        // known before the kind of call can be picked: a method may be dispatched on its object, a
        // plain function is called directly.
        const bool mixed = std::any_of(candidates.begin(), candidates.end(),
                                       [](const Function* f) { return dynamic_cast<const MemberFunction*>(f); }) &&
                           std::any_of(candidates.begin(), candidates.end(),
                                       [](const Function* f) { return !dynamic_cast<const MemberFunction*>(f); });
        if (open || mixed)
        {
            std::vector<const Type*> types;
            for (size_t i = 0; i < args.size(); ++i)
            {
                if (!args[i]) return nullptr;
                const Type* type = args[i]->type();
                // A void argument would match no ordinary parameter, so it is given the pattern
                // that matches anything and the remaining arguments choose the overload.
                types.push_back(type == voidType() ? matchAnyType() : type);
            }
            int kind = 0;
            const Function* function = chooseOverload(candidates, types, kind);
            // With open arguments the result is not a call but a function value of the arguments
            // still missing, made from the single function chosen.
            if (open)
                return function ? dynamicPartialEvalOrApply(functionConstant(function, true), args, false,
                                                            dynamicDispatch)
                                : nullptr;
            if (function)
            {
                if (dynamicDispatch && dynamic_cast<const MemberFunction*>(function))
                    return callMethod(function, args);
                return callFunction(function, args);
            }
        }
        // A method named itself is that method; overloads of a name compete.
        if (const auto* method = dynamic_cast<const MemberFunction*>(symbol))
            return dynamicDispatch ? callMethod(method, args) : callFunction(method, args);
        // A function of an interface runs the object's class's implementation.
        if (const auto* function = dynamic_cast<const Function*>(symbol);
            function && dynamicDispatch && dynamic_cast<const Interface*>(function->scope()))
            return callMethod(function, args);
        return callBestFunction(candidates, args);
    }

    const Variable* variable = findTypeInScope<Variable>(symbol->name());
    if (!variable)
    {
        reportError("expecting a function");
        return nullptr;
    }
    // A local of another frame is reached through a capture, or not at all.
    const auto* local = dynamic_cast<const StackVariable*>(variable);
    // A stack variable is replaced by the one reachable from the current frame, while other
    // variables are referenced directly.
    Node* reference = referenceVariable(local ? frameVariableFor(local) : variable);
    if (!reference)
    {
        freportError("Unable to reference variable \"%s\"", qualifiedName(variable).c_str());
        return nullptr;
    }
    const Type* referenceType = reference->type();
    // The call operator belongs to the value's type, so a reference type is stripped before
    // looking for it.
    const Type* valueType = referenceType && referenceType->isReferenceType()
                                ? static_cast<const ReferenceType*>(referenceType)->dereferencedType()
                                : referenceType;
    if (const Function* callOperator = firstFunctionIn(valueType, m_context->internName("()")))
    {
        if (containsNoOps(args)) return dynamicPartialEvalOrApply(reference, args, false, dynamicDispatch);
        if (dynamicDispatch) return callMethod(callOperator, dereferenceLValue(reference), args);
        // The callable object is the operator's first argument. This list is created here and
        // callFunction does not release it, so it is removed afterwards.
        NodeVector nodes{dereferenceLValue(reference)};
        const std::vector<Node*> rest = nodesOf(args);
        nodes.insert(nodes.end(), rest.begin(), rest.end());
        NodeList withObject = newNodeList(nodes);
        Node* node = callFunction(callOperator, withObject);
        removeNodeList(withObject);
        return node;
    }
    // The variable exists but its type is not known yet. The call is kept as a placeholder named
    // "()" with the reference as first argument, in the position the object would take in a
    // resolved call.
    if (isUnresolvedType(referenceType))
    {
        insertNodeAtFront(args, reference);
        return unresolvableCall(m_context->internName("()"), args, nullptr);
    }
    return nullptr;
}

Node* NodeAssembler::call(Node* function, NodeList args, bool dynamicDispatch)
{
    Node* node = dereferenceLValue(function);
    if (!node) return nullptr;
    const Type* type = node->type();
    if (dynamic_cast<const Class*>(type) || dynamic_cast<const Interface*>(type))
    {
        const Function* callOperator = firstFunctionIn(type, m_context->internName("()"));
        if (!callOperator) return nullptr;
        Node* result = containsNoOps(args) ? dynamicPartialEvalOrApply(node, args, false, dynamicDispatch)
                                           : callMethod(callOperator, node, args);
        if (!result) reportError("Function argument mis-match");
        return result;
    }
    if (!isUnresolvedType(type))
    {
        Node* result = callBestFunction("()", args);
        if (!result)
            freportError("operator() is not defined for type %s", qualifiedName(type).c_str());
        return result;
    }
    const Symbol* memberReference = m_context->placeholder<UnresolvedMemberReference>();
    // The member reference may stand by itself or under a dereference placeholder, so both shapes
    // are recognised. The argument count is tested before arg(0) is read.
    const bool member = node->symbol == memberReference ||
                        (node->symbol == m_context->placeholder<UnresolvedDereference>() && node->numArgs() > 0 &&
                         node->arg(0)->symbol == memberReference);
    if (member)
    {
        insertNodeAtFront(args, node);
        return unresolvableMemberCall(m_context->internName("()"), args);
    }
    if (containsNoOps(args))
    {
        std::cout << "implement this" << std::endl;
        return nullptr;
    }
    reportError("unresolved in this context (needs implementing?)");
    return nullptr;
}

// Makes a function value. A sole overload, a lambda or a request for a single function gives a
// constant of that function's own type; any other overloaded function gets the generic function
// type, which leaves the overload open. Functions with free variables become closures, or null if
// a capture cannot be bound.
Node* NodeAssembler::functionConstant(const Function* function, bool single)
{
    if (!function->isFunctionOverloaded() || function->isLambda() || single)
    {
        const FunctionType* type = function->type();
        if (!type) return nullptr;
        auto* node = new DataNode(0, type->machineRep()->constant, type);
        FunctionObject* object = FunctionObject::allocate(type, function);
        node->data = Value();
        node->data._Pointer = object;
        if (function->numFreeVariables() == 0) return node;
        // A closure: the captured variables bound, the function's own arguments open.
        NodeList list = emptyNodeList();
        // The list covers what is pushed on m_nodes after it was opened. For 2 arguments and 1
        // capture it becomes no-op, no-op, value, and the resulting closure is a function of 2
        // arguments. A failed capture is pushed as null, and the list is removed on that path too.
        for (int i = 0; i < function->numArgs(); ++i)
            m_nodes.push_back(callBestOverloadedFunction(noOpFunction(), emptyNodeList()));
        Node* closure = nullptr;
        bool bound = true;
        for (int i = function->numArgs(); bound && i < function->numArgs() + function->numFreeVariables(); ++i)
        {
            Node* value = freeVariableValue(function, i);
            bound = value != nullptr;
            m_nodes.push_back(value);
        }
        if (bound) closure = dynamicPartialEvalOrApply(node, list, false, true);
        removeNodeList(list);
        return closure;
    }
    const FunctionType* generic = m_context->emptyFunctionType();
    auto* node = new DataNode(0, generic->machineRep()->constant, generic);
    node->data = Value();
    node->data._Pointer = FunctionObject::allocate(generic, function);
    return node;
}

// Binds the object as argument 0 and leaves the others open. A method with 3 arguments, the object
// included, becomes a function value of 2. Dispatch is requested, so the object's class still
// selects the implementation.
Node* NodeAssembler::methodThunk(const MemberFunction* method, Node* object)
{
    NodeList list = newNodeList(object);
    for (int i = 1; i < method->numArgs() + method->numFreeVariables(); ++i)
        m_nodes.push_back(callBestOverloadedFunction(noOpFunction(), emptyNodeList()));
    Node* thunk = dynamicPartialEvalOrApply(functionConstant(method, true), list, false, true);
    removeNodeList(list);
    return thunk;
}

// Builds a call of the curry function with the slots: 0 result type, 1 function value, 2 dispatch
// flag, 3 onwards the arguments. Given a function returning R from A and B, and the arguments a
// and no-op, the node has 5 slots and the result type is a function from B to R.
Node* NodeAssembler::dynamicPartialEvalOrApply(Node* function, NodeList args, bool, bool dynamicDispatch)
{
    Node* fnode = dereferenceLValue(function);
    const auto* type = fnode ? dynamic_cast<const FunctionType*>(fnode->type()) : nullptr;
    if (!type || !type->signature()) return nullptr;
    const Function* curry = curryFunction();
    if (!curry)
    {
        reportError("partial application is not available");
        return nullptr;
    }
    const Signature* signature = type->signature();
    // Entry 0 of a signature is the return type, so parameter i is entry i + 1 and the number of
    // parameters is one less than the size.
    const int declared = int(signature->size()) - 1;
    const Function* known = nullptr;
    // The signature covers only declared parameters. Types for captured values beyond them come
    // from the function itself, which is known only when the function value is a constant. Without
    // it, an extra argument is rejected as one too many.
    if (isConstant(fnode))
        if (const auto* object = static_cast<const FunctionObject*>(static_cast<DataNode*>(fnode)->data._Pointer))
            known = object->function;

    Node* node = newNode(curry, int(args.size()) + 3);
    auto* open = new Signature();
    open->push_back(signature->type(0));
    for (size_t i = 0; i < args.size(); ++i)
    {
        Node* argument = args[i];
        const Type* target = int(i) < declared ? signature->type(i + 1)
                                               : (known && known->parameter(int(i)) ? known->parameter(int(i))->storageClass()
                                                                                     : nullptr);
        if (!target)
        {
            reportError("too many arguments for the function value");
            return nullptr;
        }
        // A null argument counts as open, just like a no-op call. Open declared parameters pass
        // into the result type in their original order, while bound ones are converted to the
        // target type.
        const bool placeholder = !argument || argument->symbol == noOpFunction();
        if (placeholder && int(i) < declared)
            open->push_back(target);
        else if (!placeholder)
        {
            argument = prepareArgument(curry, argument, target, int(i));
            if (!argument) return nullptr;
        }
        node->setArg(argument, i + 3);
    }
    const FunctionType* result = m_context->functionType(open);
    if (!result) return nullptr;
    Node* resultType = constant(result);
    node->setArg(resultType, 0);
    node->setArg(fnode, 1);
    Node* dispatch = constant(m_context->boolType());
    static_cast<DataNode*>(dispatch)->data._bool = dynamicDispatch;
    node->setArg(dispatch, 2);
    return m_reduceConstants ? constReduce(curry, node) : node;
}

// Reads the current source position, so it must be called while the construct is being assembled.
// Line and column are stored in 16 bits.
ASTNode::Position NodeAssembler::placeholderPosition() const
{
    ASTNode::Position position;
    position.line = uint16_t(m_line);
    position.column = uint16_t(m_char);
    position.file = m_sourceName;
    return position;
}

// Lists the enclosing scopes from the innermost outwards. The symbols are copied out so that the
// placeholder does not depend on the ScopeState chain, which changes as scopes are left.
ASTNode::ScopeChain NodeAssembler::scopeChain() const
{
    ASTNode::ScopeChain chain;
    for (const ScopeState* s = m_scope; s; s = s->parent)
        chain.push_back(s->symbol);
    return chain;
}

// A null placeholder selects the general one for calls. The arguments are copied out of the list,
// so the node stays valid after the list is removed, and the enclosing function is marked as
// unfinished.
Node* NodeAssembler::unresolvableCall(Name name, NodeList args, const Symbol* placeholder)
{
    if (!placeholder) placeholder = m_context->placeholder<UnresolvedCall>();
    Node* node = new ASTCall(placeholder, name, nodesOf(args), placeholderPosition(), scopeChain());
    markCurrentFunctionUnresolved();
    return node;
}

Node* NodeAssembler::unresolvableMemberCall(Name name, NodeList args)
{
    Node* node = new ASTMemberCall(m_context->placeholder<UnresolvedMemberCall>(), name, nodesOf(args),
                                   placeholderPosition(), scopeChain());
    markCurrentFunctionUnresolved();
    return node;
}

// Unlike the other placeholders this is a DataNode: the type to construct travels in its data and
// the arguments are its children. No name, position or scope chain is stored with it.
Node* NodeAssembler::unresolvableConstructor(const Type* type, NodeList args)
{
    auto* node = new DataNode(int(args.size()), nodeFunc<void>(BaseFunctions::unresolved),
                              m_context->placeholder<UnresolvedConstructor>());
    for (size_t i = 0; i < args.size(); ++i)
        node->setArg(args[i], i);
    node->data = Value();
    node->data._Pointer = const_cast<Type*>(type);
    markCurrentFunctionUnresolved();
    return node;
}

Node* NodeAssembler::unresolvableReference(Name name)
{
    markCurrentFunctionUnresolved();
    return new ASTReference(m_context->placeholder<UnresolvedStackReference>(), name, {}, placeholderPosition(),
                            scopeChain());
}

// Copies the node pointers, not the nodes, and keeps null entries in place.
std::vector<Node*> NodeAssembler::nodesOf(NodeList list)
{
    std::vector<Node*> nodes;
    for (size_t i = 0; i < list.size(); ++i)
        nodes.push_back(list[i]);
    return nodes;
}

// The object is the node's only child, which lets later code reach both the object and the member
// name.
Node* NodeAssembler::unresolvableMemberReference(Name name, Node* object)
{
    Node* node = new ASTMemberReference(m_context->placeholder<UnresolvedMemberReference>(), name, {object},
                                        placeholderPosition(), scopeChain());
    markCurrentFunctionUnresolved();
    return node;
}

// Marks the nearest enclosing function, not the ones around it. The flag also prevents duplicates,
// as a function already marked is not listed again however many placeholders its body gets.
// Outside any function nothing is recorded.
void NodeAssembler::markCurrentFunctionUnresolved()
{
    Function* function = nullptr;
    for (const ScopeState* s = m_scope; s && !function; s = s->parent)
        function = dynamic_cast<Function*>(s->symbol);
    if (!function || function->hasUnresolvedBody()) return;
    function->setUnresolvedBody(true);
    m_unresolvedFunctions.push_back(function);
}

} // namespace Qz
