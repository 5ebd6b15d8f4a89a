// The node assembler's function declarations: functions, operators, methods
// and anonymous functions, their bodies, and the type variables of
// polymorphic signatures.
#include "compiler/NodeAssembler.h"

#include "compiler/QzLangContext.h"
#include "compiler/TailReturns.h"
#include "compiler/TypeVariable.h"
#include "core/Class.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/Symbol.h"
#include "core/Type.h"
#include "core/Variable.h"
#include "exec/Node.h"
#include "exec/QzProcess.h"
#include "exec/StructuralFunctions.h"

#include <string>
#include <vector>

namespace Qz {

namespace {

// Parameters are typed and take their arguments' values.
constexpr unsigned parameterAttributes = 3;

// The cast is unchecked, so the list must hold nothing but ParameterVariables.
std::vector<ParameterVariable*> parametersOf(SymbolList list)
{
    std::vector<ParameterVariable*> parameters;
    for (size_t i = 0; i < list.size(); ++i)
        parameters.push_back(static_cast<ParameterVariable*>(list[i]));
    return parameters;
}

// Where the earlier declaration was, for the redeclaration report.
std::string declarationPlace(const Context& context, const Function& earlier)
{
    // checkRedeclaration skips forward declarations, so a function that arrives here without a
    // body is native.
    const Node* body = earlier.body();
    if (!body) return "which is a native function";
    // Only calls are made annotated.
    const auto* call = dynamic_cast<const Function*>(body->symbol);
    // The node may be read as an AnnotatedNode only after these tests: annotation is on and the
    // body is a call, not a data node. Otherwise the place is left empty and the report ends after
    // the name.
    if (!context.annotate() || !call || call->isDataNode()) return std::string();
    const auto* annotated = static_cast<const AnnotatedNode*>(body);
    return "declared at " + annotated->sourceFileName.str() + ", line " + std::to_string(annotated->linenum) +
           ", char " + std::to_string(annotated->charnum);
}

// Two signatures are the same when the count and each parameter type agree exactly. Names and
// return types play no part, so f(int a) and f(int b) are one signature, whatever they return.
bool sameParameterTypes(const Function& function, SymbolList parameters)
{
    if (function.numArgs() != int(parameters.size())) return false;
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        const auto* parameter = static_cast<const Variable*>(parameters[i]);
        if (parameter->storageClass() != function.argType(int(i))) return false;
    }
    return true;
}

// A function declared without a body in the language: its definition follows.
bool isForwardDeclaration(const Function& function) { return !function.isNative() && !function.body(); }

} // namespace

// Finds the function in the current scope that still waits for its body and has exactly these
// parameter types. An anonymous function, passed as a null name, has no forward declaration.
Function* NodeAssembler::forwardDeclaration(const char* name, SymbolList parameters) const
{
    Symbol* into = scope();
    const Name interned = name ? m_context->lookupName(name) : Name();
    if (!into || interned.isNull()) return nullptr;
    for (Symbol* s = into->findSymbol(interned); s; s = s->nextOverload())
    {
        auto* earlier = dynamic_cast<Function*>(s);
        if (earlier && isForwardDeclaration(*earlier) && sameParameterTypes(*earlier, parameters)) return earlier;
    }
    return nullptr;
}

// Returns false, after reporting, when the current scope already holds a function of this name and
// signature that is native or has a body. The return type is ignored. Forward declarations are
// passed over so that their definition can follow; once declareFunctionBody has set a body, a
// second definition is reported.
bool NodeAssembler::checkRedeclaration(const char* name, const Type*, SymbolList parameters)
{
    Symbol* into = scope();
    const Name interned = name ? m_context->lookupName(name) : Name();
    if (!into || interned.isNull()) return true;
    for (Symbol* s = into->findSymbol(interned); s; s = s->nextOverload())
    {
        const auto* earlier = dynamic_cast<const Function*>(s);
        if (!earlier || isForwardDeclaration(*earlier) || !sameParameterTypes(*earlier, parameters)) continue;
        freportError("Redeclaration of \"%s\" %s", earlier->fullyQualifiedName().c_str(),
                     declarationPlace(*m_context, *earlier).c_str());
        return false;
    }
    return true;
}

// Opens a function: it starts a stack frame, makes the function the current scope and declares its
// parameters there. declareFunctionBody must follow to close both. Null means a reported
// redeclaration, and since the check comes first, no frame or scope was opened and there is
// nothing to close.
Function* NodeAssembler::declareFunction(const char* name, const Type* returnType, SymbolList parameters,
                                         unsigned attributes, bool addToScope)
{
    if (!checkRedeclaration(name, returnType, parameters)) return nullptr;
    // The definition of a forward declaration gives that declaration its
    // body, so that the calls compiled before it reach the body.
    if (Function* declared = forwardDeclaration(name, parameters))
    {
        // The existing function is reused as it is: the returnType and attributes passed with the
        // definition are not applied, and it is not added to the scope again.
        newStackFrame();
        attachDocumentation(declared);
        pushScope(declared, true);
        declareDefinitionParameters(declared, parameters);
        return declared;
    }
    newStackFrame();
    // The enclosing scope is taken before pushScope replaces it. An anonymous function gets a name
    // unique in that scope, beginning with "__lambda".
    Symbol* into = scope();
    const std::string functionName = name ? std::string(name) : m_context->uniqueName(into, "__lambda").str();
    std::vector<ParameterVariable*> list = parametersOf(parameters);
    auto* function = new Function(m_context, functionName.c_str(), returnType, int(list.size()), list.data(),
                                  static_cast<Node*>(nullptr), attributes);
    attachDocumentation(function);
    if (addToScope && into)
    {
        if (name) into->addSymbol(function);
        else into->addAnonymousSymbol(function);
    }
    // The function must be the current scope before declareParameters runs, so that the parameters
    // are declared inside it and not beside it.
    pushScope(function, true);
    declareParameters(parameters);
    return function;
}

// Opens a method as declareFunction opens a function, with the object as an explicit first
// parameter "this". It is inserted before the redeclaration check because existing methods carry
// it too: f(int) in class C is compared as (C, int).
MemberFunction* NodeAssembler::declareMemberFunction(const char* name, const Type* returnType, SymbolList parameters,
                                                     unsigned attributes)
{
    Object* documentation = retrieveDocumentation(m_context->internName(name));
    auto* self = new ParameterVariable(m_context, "this", classScope(), parameterAttributes);
    insertSymbolAtFront(parameters, self);
    if (!checkRedeclaration(name, returnType, parameters)) return nullptr;
    newStackFrame();
    std::vector<ParameterVariable*> list = parametersOf(parameters);
    auto* method = new MemberFunction(m_context, name, returnType, int(list.size()), list.data(),
                                      static_cast<Node*>(nullptr), attributes);
    if (documentation && m_process) m_process->documentation[method] = documentation;
    if (Symbol* into = scope()) into->addSymbol(method);
    pushScope(method, true);
    declareParameters(parameters);
    return method;
}

// Closes what declareFunction or declareMemberFunction opened and installs the body. Null means
// that the body's type cannot be converted to the return type. A null body leaves a non-native
// function as a forward declaration.
Function* NodeAssembler::declareFunctionBody(Function* function, Node* body)
{
    const auto* method = dynamic_cast<const MemberFunction*>(function);
    // A constructor's value is its object, so the body is followed by a read of parameter 0, the
    // "this" that declareMemberFunction put in front. The statement list is built while the
    // function is still the current scope.
    if (body && method && method->isConstructor())
    {
        NodeList statements = newNodeList(body);
        statements.vector->push_back(dereferenceVariable(function->parameter(0)));
        body = callBestOverloadedFunction(static_cast<QzLangContext*>(m_context)->statementListFunction, statements);
        removeNodeList(statements);
    }
    // The frame and scope are closed before any early return, so a missing body or a failed
    // conversion still leaves the enclosing function's state in place.
    const int frameSize = endStackFrame();
    popScope();
    function->setFrameSize(frameSize);
    if (!body) return function;

    const Type* returnType = function->returnType();
    // Without a return statement the body's own value is the result and must be converted: an int
    // body in a function returning float is wrapped in the int to float conversion.
    if (returnType && !function->hasReturnStatement())
    {
        Node* converted = cast(body, returnType);
        if (!converted)
        {
            const Type* bodyType = body->type();
            // A body whose type is not known yet cannot be judged, so it is stored unconverted
            // instead of being reported.
            if (!bodyType || !(bodyType->typeFlags() & Type::UnresolvedFlag))
            {
                freportError("Function body returns %s; cannot cast to %s.",
                             bodyType ? bodyType->fullyQualifiedName().c_str() : "",
                             returnType->fullyQualifiedName().c_str());
                return nullptr;
            }
            converted = body;
        }
        function->setBody(converted);
        converted->markChangeEnd();
        return function;
    }
    function->setBody(foldedReturns(function, body));
    return function;
}

// Tries to replace the return statements at the body's end by plain values. Functions without a
// return statement, without a return type or returning void keep their body.
Node* NodeAssembler::foldedReturns(const Function* function, Node* body)
{
    const Type* returnType = function->returnType();
    // Annotated bodies keep their calls, whose positions reports give.
    if (!function->hasReturnStatement() || !returnType || returnType == voidType() || m_context->annotate())
        return body;
    Node* folded = foldTailReturns(*this, body);
    // The folded body is used only if its type is exactly the return type. With a null result or
    // another type, the body with its return statements stays.
    return folded && folded->type() == returnType ? folded : body;
}

// Declares the parameters for a body that completes a forward declaration. For a declaration f(a,
// b) defined as f(a, c), the frame list is the declaration's a and the definition's c. Both lists
// have equal length, since forwardDeclaration compared the signatures.
void NodeAssembler::declareDefinitionParameters(Function* declared, SymbolList parameters)
{
    // A parameter named as in the declaration is the declaration's own; one
    // named otherwise is visible in the body under its new name.
    const size_t count = parameters.size();
    SymbolList frame = emptySymbolList();
    for (size_t i = 0; i < count; ++i)
    {
        ParameterVariable* own = declared->parameter(int(i));
        Symbol* named = parameters[i];
        if (own->name() != named->name())
        {
            // The qualified call runs Symbol's own addSymbol, bypassing any override in a derived
            // class.
            declared->Symbol::addSymbol(named);
            own = static_cast<ParameterVariable*>(named);
        }
        frame.vector->push_back(own);
    }
    declareParameters(frame);
    removeSymbolList(frame);
}

// Constants are copied without running anything. Other expressions are evaluated now and need a
// thread; without one the result is false and out is left untouched.
bool NodeAssembler::evaluateDefaultValue(const Node* value, Name parameter, Value& out)
{
    if (isConstant(value))
    {
        out = static_cast<const DataNode*>(value)->data;
        return true;
    }
    return m_thread && evaluateNow(value, "computing the default value of", parameter, out);
}

// Type variables are stored with a leading quote, so "a" becomes "'a". A visible variable of that
// name is reused, which makes repeated mentions in one signature stand for the same type.
TypeVariable* NodeAssembler::declareTypeVariable(const char* name)
{
    const Name variableName = m_context->internName(std::string("'") + name);
    if (TypeVariable* visible = findTypeInScope<TypeVariable>(variableName)) return visible;
    auto* variable = new TypeVariable(m_context, variableName.c_str());
    if (Symbol* into = scope()) into->addSymbol(variable);
    return variable;
}

} // namespace Qz
