// The node assembler's variables: stack frames and their slot numbering,
// parameters, free, local, global and member variables, namespaces and the
// anonymous scopes of blocks, and the nodes that reach variables.
#include "compiler/NodeAssembler.h"

#include "compiler/QzLangContext.h"
#include "core/Context.h"
#include "core/Class.h"
#include "core/Function.h"
#include "core/Interface.h"
#include "core/ReferenceType.h"
#include "core/Symbol.h"
#include "core/Type.h"
#include "core/UnresolvedSymbol.h"
#include "core/Variable.h"
#include "exec/MachineRep.h"
#include "exec/Node.h"
#include "exec/QzProcess.h"
#include "exec/StructuralFunctions.h"
#include "types/VoidType.h"

#include <algorithm>

namespace Qz {

namespace {

// Variables declared with a type; those declared without one take it from
// their first value.
constexpr unsigned typedVariable = 3;

} // namespace

// Sets the current frame's variables and slot counter aside and starts an empty frame at slot 0.
// Frames nest like a stack, so each call needs one matching endStackFrame.
void NodeAssembler::newStackFrame()
{
    m_savedFrames.push_back(m_frameVariables);
    m_savedSlotCounters.push_back(m_slotCounter);
    m_frameVariables.clear();
    m_slotCounter = 0;
}

// Closes the frame, gives its variables their final addresses and returns how many there are,
// which callers use as the frame size. The enclosing frame becomes current again.
int NodeAssembler::endStackFrame()
{
    // Arguments occupy the first slots of a frame, so parameters move to the front. The stable
    // form keeps the declared order within both groups: x, a, b with parameters a and b becomes a,
    // b, x.
    std::stable_partition(m_frameVariables.begin(), m_frameVariables.end(),
                          [](StackVariable* v) { return dynamic_cast<ParameterVariable*>(v) != nullptr; });
    const auto n = int32_t(m_frameVariables.size());
    // With three variables and a counter of 3 the addresses are 0, 1 and 2. Addresses given at
    // declaration are provisional and may change here.
    for (int32_t i = 0; i < n; ++i)
        m_frameVariables[size_t(i)]->setAddress(m_slotCounter - n + i);
    // Without a saved frame this was the outermost one, so the state returns to empty instead of
    // being restored.
    if (m_savedFrames.empty())
    {
        m_frameVariables.clear();
        m_slotCounter = 0;
    }
    else
    {
        m_frameVariables = m_savedFrames.back();
        m_slotCounter = m_savedSlotCounters.back();
        m_savedFrames.pop_back();
        m_savedSlotCounters.pop_back();
    }
    return n;
}

// Closes the frame around a list of statements and returns a node that runs them in a frame of
// their own. In the global module this is the frame block itself; in any other scope the block
// becomes the body of a generated function, and a call to it is returned.
Node* NodeAssembler::endStackFrame(NodeList statements)
{
    const size_t count = statements.size();
    if (count == 0)
    {
        // Even an empty list must close the frame, or the enclosing one would never come back.
        endStackFrame();
        return nullptr;
    }
    auto* language = static_cast<QzLangContext*>(m_context);
    const Function* frameFunction = language->frameBlockFunction;
    auto* frame = static_cast<DataNode*>(newNode(frameFunction, int(count)));
    for (size_t i = 0; i < count; ++i) frame->setArg(statements[i], i);
    // The node is passed to the lookup, so its arguments are put in place first.
    frame->func = frameFunction->func(frame);
    // Read before endStackFrame, which replaces m_frameVariables with those of the enclosing
    // frame.
    frame->data._int = int32_t(m_frameVariables.size());

    Symbol* into = scope();
    if (into == m_context->globalModule())
    {
        endStackFrame();
        return frame;
    }
    // The name is made unique within the scope, since several such functions can be generated in
    // one scope.
    auto* init = new Function(m_context, m_context->uniqueName(into, "__init").c_str(), language->voidType, 0,
                              nullptr, frame, 0);
    init->setFrameSize(endStackFrame());
    into->addSymbol(init);
    Node* call = newNode(init, 0);
    call->func = init->func(call);
    return call;
}

// Gives parameters consecutive slots in list order. It should run right after newStackFrame,
// before locals take slots. Entries that are not parameters are skipped and use up no slot.
void NodeAssembler::declareParameters(SymbolList parameters)
{
    for (size_t i = 0; i < parameters.size(); ++i)
    {
        auto* parameter = dynamic_cast<ParameterVariable*>(parameters[i]);
        if (!parameter) continue;
        parameter->setAddress(m_slotCounter++);
        m_frameVariables.push_back(parameter);
        attachDocumentation(parameter);
    }
}

// Takes a slot in the current frame but enters no scope; frameVariableFor adds the variable to its
// function after noting what it captures.
FreeVariable* NodeAssembler::declareFreeVariable(const Type* type, Name name)
{
    auto* variable = new FreeVariable(m_context, name.c_str(), type);
    variable->setAddress(m_slotCounter++);
    m_frameVariables.push_back(variable);
    return variable;
}

// The slot is taken from the counter and the variable joins the frame list in the same step, which
// keeps the two in agreement for endStackFrame. Without a current scope the variable still gets
// its slot but can't be found by name.
StackVariable* NodeAssembler::declareStackVariable(const Type* type, Name name, unsigned attributes)
{
    auto* variable = new StackVariable(m_context, name.c_str(), type, m_slotCounter++, attributes);
    m_frameVariables.push_back(variable);
    if (Symbol* into = scope()) into->addSymbol(variable);
    return variable;
}

GlobalVariable* NodeAssembler::declareGlobalVariable(const Type* type, Name name)
{
    // The index is the size of the globals before they grow: with 4 present the new variable gets
    // index 4 and the store grows to 5. Without a process the index is 0 and nothing is reserved.
    const auto index = int32_t(m_process ? m_process->globals.size() : 0);
    auto* variable = new GlobalVariable(m_context, name.isNull() ? "" : name.c_str(), type, index, typedVariable,
                                        nullptr);
    attachDocumentation(variable);
    if (Symbol* into = scope()) into->addSymbol(variable);
    if (m_process) m_process->globals.resize(m_process->globals.size() + 1);
    return variable;
}

// Turns the pending declarators into members of the current scope. The pending list is emptied on
// success and on failure alike, so none leak into the next declaration.
bool NodeAssembler::declareMemberVariables(const Type* type)
{
    for (const Initializer& declarator : m_pendingDeclarators)
    {
        // Members declared earlier in the same list stay in the scope when a later one is refused.
        if (declarator.value)
        {
            freportError("initializer not allowed for member \"%s\"", declarator.name.c_str());
            m_pendingDeclarators.clear();
            return false;
        }
        auto* member = new MemberVariable(m_context, declarator.name.c_str(), type, 0, false,
                                          Variable::Attribute(typedVariable));
        if (Symbol* into = scope()) into->addSymbol(member);
        attachDocumentation(member);
    }
    m_pendingDeclarators.clear();
    return true;
}

Namespace* NodeAssembler::declareNamespace(Name name)
{
    auto* space = new Namespace(m_context, name.c_str());
    if (Symbol* into = scope()) into->addSymbol(space);
    return space;
}

Name NodeAssembler::uniqueNameInScope(const char* prefix) { return m_context->uniqueName(scope(), prefix); }

// Opens a namespace with a generated name for a block. If there is no current scope, nothing is
// pushed, so a matching pop would then remove some other scope.
void NodeAssembler::pushAnonymousScope(const char* prefix)
{
    Symbol* into = scope();
    if (!into)
    {
        freportError("Unable to create anonymous scope");
        return;
    }
    auto* space = new Namespace(m_context, uniqueNameInScope(prefix).c_str());
    into->addSymbol(space);
    pushScope(space, true);
}

StackVariable* NodeAssembler::findStackVariable(StackVariable* variable)
{
    // as_const selects the const overload; without it this function would call itself without end.
    return const_cast<StackVariable*>(std::as_const(*this).findStackVariable(variable));
}

// Looks for this very variable, not for one of the same name, and only in the current frame.
// Starting at the back finds recently declared variables first.
const StackVariable* NodeAssembler::findStackVariable(const StackVariable* variable) const
{
    for (auto it = m_frameVariables.rbegin(); it != m_frameVariables.rend(); ++it)
        if (*it == variable) return variable;
    return nullptr;
}

// Finds the variable through which the current function can reach a local. One in the current
// frame is returned as it is; one from an enclosing frame needs a capture, which is reused if
// present and created otherwise. Returns null when there is no current function to hold it.
const Variable* NodeAssembler::frameVariableFor(const StackVariable* local)
{
    // A capture is traced back to what it captured, so that captures are compared by their
    // original variable and one local doesn't get a second capture in the same function.
    if (const auto* capture = dynamic_cast<const FreeVariable*>(local); capture && capture->captured())
        local = capture->captured();
    if (findStackVariable(local)) return local;
    Function* function = currentFunction();
    if (!function) return nullptr;
    // Captures follow the ordinary arguments in the parameter numbering: with two arguments and
    // one capture, the loop looks at index 2 alone.
    for (int i = function->numArgs(); i < function->numArgs() + function->numFreeVariables(); ++i)
        if (const auto* capture = dynamic_cast<const FreeVariable*>(function->parameter(i));
            capture && capture->captured() == local)
            return capture;
    FreeVariable* capture = declareFreeVariable(local->storageClass(), local->name());
    // The captured variable is what the search above compares, so it is set before the capture is
    // added to the function.
    capture->setCaptured(local);
    function->addSymbol(capture);
    return capture;
}

// Builds a node for a variable's location rather than its value; callers pass it to
// dereferenceLValue to read it. The machine representation of the variable's type supplies the
// function that runs. Null means the variable can't be referenced here.
Node* NodeAssembler::referenceVariable(const Variable* variable)
{
    if (!variable) return nullptr;
    // Members come first because they have no location of their own and need an object.
    if (const auto* member = dynamic_cast<const MemberVariable*>(variable)) return referenceMemberOfThis(member);
    const Type* type = variable->storageClass();
    if (!type) return nullptr;
    if (const auto* local = dynamic_cast<const StackVariable*>(variable))
    {
        // An unknown type has no usable machine representation yet, so the choice of function is
        // put off until patching. Only stack variables are treated this way.
        if (type == m_context->unresolvedType() || (type->typeFlags() & Type::TypeVariableFlag))
            return unresolvableStackReference(local);
        return new Node(0, type->machineRep()->referenceStack, variable);
    }
    if (dynamic_cast<const GlobalVariable*>(variable))
        return new Node(0, type->machineRep()->referenceGlobal, variable);
    return nullptr;
}

// A member named alone inside a method: the member of the method's "this".
Node* NodeAssembler::referenceMemberOfThis(const MemberVariable* member)
{
    Function* method = currentFunction();
    if (!method) return nullptr;
    const Name self = m_context->lookupName("this");
    ParameterVariable* object = nullptr;
    // If the name was never interned, no symbol can bear it, and the search is skipped. The loop
    // passes over overloads that aren't parameters.
    for (Symbol* s = self.isNull() ? nullptr : method->findSymbol(self); s && !object; s = s->nextOverload())
        object = dynamic_cast<ParameterVariable*>(s);
    Node* value = object ? dereferenceLValue(referenceVariable(object)) : nullptr;
    return value ? referenceMemberVariable(member, value) : nullptr;
}

// Chooses among ways to reach a member by its owner and by the form of the object. A function
// supplied by the member itself takes precedence over the generic one of the machine
// representation.
Node* NodeAssembler::referenceMemberVariable(const MemberVariable* member, Node* object)
{
    const Symbol* owner = member->scope();
    const auto* ownerType = dynamic_cast<const Type*>(owner);
    if (!ownerType)
    {
        freportError("Member variable \"%s\" is a member of \"%s\" which is not a type",
                     member->fullyQualifiedName().c_str(), owner ? owner->fullyQualifiedName().c_str() : "");
        return nullptr;
    }
    // A member reached through one of its functions, with the object as argument.
    auto through = [&](const Function* function, Node* argument) {
        NodeList arguments = newNodeList(argument);
        Node* call = callBestOverloadedFunction(function, arguments);
        removeNodeList(arguments);
        return call;
    };
    auto field = [&](NodeFunc func, Node* argument) {
        Node* node = new Node(1, func, member);
        node->setArg(argument, 0);
        return node;
    };
    if (dynamic_cast<const Class*>(owner))
    {
        // Class values are handles to objects, so a reference to such a variable is read first and
        // the member is then located inside the object.
        Node* value = dereferenceLValue(object);
        if (const Function* function = member->referenceFunction()) return through(function, value);
        const Type* type = member->storageClass();
        NodeFunc func = type ? type->machineRep()->referenceClassMember : nullptr;
        return func ? field(func, value) : nullptr;
    }
    const MachineRep* rep = ownerType->machineRep();
    const bool reference = object->type() && dynamic_cast<const ReferenceType*>(object->type());
    // For other types the object's form matters: through a reference the member's location is
    // wanted, whereas from a plain value the member can only be extracted.
    if (const Function* function = reference ? member->referenceFunction() : member->extractFunction())
        return through(function, object);
    NodeFunc func = reference ? rep->referenceMember : rep->extractMember;
    if (!func)
    {
        freportError(reference ? "MachineRep \"%s\" does not implement class member reference function"
                               : "MachineRep \"%s\" does not implement class member extract function",
                     rep->name.c_str());
        return nullptr;
    }
    // The argument is passed as it came, without dereferencing, because the function was chosen to
    // suit its form.
    return field(func, object);
}

// Reads a variable by name. A name that isn't found and a variable that can't be referenced give
// the same error and null.
Node* NodeAssembler::dereferenceVariable(const char* name)
{
    const Name interned = m_context->internName(name);
    const Variable* variable = findTypeInScope<Variable>(interned);
    Node* reference = variable ? referenceVariable(variable) : nullptr;
    if (!reference)
    {
        freportError("Cannot dereference variable of name \"%s\"", name);
        return nullptr;
    }
    return dereferenceLValue(reference);
}

Class* NodeAssembler::classScope() const { return dynamic_cast<Class*>(scope()); }

Interface* NodeAssembler::interfaceScope() const { return dynamic_cast<Interface*>(scope()); }

// Rewrites the node in place: its arguments stay, and whoever holds a pointer to it sees the
// change. The symbol and the function are set together because they have to describe the same
// operation.
Node* NodeAssembler::replaceNode(Node* node, const Symbol* symbol, NodeFunc func)
{
    node->symbol = symbol;
    node->func = func;
    return node;
}

void NodeAssembler::attachDocumentation(const Symbol* symbol)
{
    Object* documentation = retrieveDocumentation(symbol->name());
    // Documentation lives in the process, keyed by the symbol, so without a process it isn't
    // stored.
    if (documentation && m_process) m_process->documentation[symbol] = documentation;
}

} // namespace Qz
