// What is computed while compiling: pure calls on constants, calls through a
// constant function object, symbolic constants; and the retain and release
// calls of reference-counted types.
#include "compiler/NodeAssembler.h"
#include "compiler/SymbolQueries.h"

#include "core/Context.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/Symbol.h"
#include "core/SymbolicConstant.h"
#include "core/Type.h"
#include "exec/Exception.h"
#include "exec/Node.h"
#include "exec/Object.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"

#include <algorithm>
#include <ostream>
#include <string>

namespace Qz {

namespace {

// Classes whose constructors build objects: never run while compiling.
constexpr uint16_t ClassObjectsFlag = Type::MutableObjectFlag;

// A function whose purity depends on its arguments passes here even if it is flagged with side
// effects; constReduce then checks the function objects it is given. Any other function must be
// both pure and free of side effects.
bool reducible(const Function* f)
{
    return f->isPure() && (f->isPureIfArgsPure() || !f->hasSideEffects());
}

} // namespace

// Depth of the tree under a node: null counts 0, a node without arguments 1, and any other node
// one more than its deepest argument. Recorded depths are reused, so building a deep expression
// step by step does not walk the whole tree each time.
uint32_t NodeAssembler::nestingOf(const Node* node, int unrecorded)
{
    if (!node) return 0;
    if (auto found = m_nesting.find(node); found != m_nesting.end()) return found->second;
    // Nodes not recorded are the few the assembler wraps around recorded ones.
    if (unrecorded > 64) return 1;
    uint32_t deepest = 0;
    for (size_t i = 0; node->argv && node->argv[i]; ++i)
        deepest = std::max(deepest, nestingOf(node->argv[i], unrecorded + 1));
    return deepest + 1;
}

// Meant to be asked as each node is built, from the leaves up, because the depth recorded here is
// what keeps the next call on the enclosing node short. The depth is recorded even when it exceeds
// the limit and the error is reported.
bool NodeAssembler::withinNestingLimit(const Node* node)
{
    const uint32_t nesting = nestingOf(node, 0);
    // Leaves (constants above all) need no record.
    if (nesting > 1) m_nesting[node] = nesting;
    if (nesting <= NestingLimit) return true;
    freportError("expression nested more than %u levels deep", unsigned(NestingLimit));
    return false;
}

// A constant is a node whose symbol is a type rather than a function or variable. Callers rely on
// this test before they cast the node to DataNode and read its data.
bool NodeAssembler::isConstant(const Node* node)
{
    return node && dynamic_cast<const Type*>(node->symbol);
}

Node* NodeAssembler::constReduce(Node* node)
{
    if (const auto* function = node ? dynamic_cast<const Function*>(node->symbol) : nullptr)
        return constReduce(function, node);
    return node;
}

// Runs the node on the compiler's own thread and stores the outcome in value. On failure it
// returns false, reports the error and sets m_error; value should then be ignored. The caller must
// have checked that m_thread exists.
bool NodeAssembler::evaluateNow(const Node* node, const char* what, Name name, Value& value)
{
    // Any exception, the runtime's own or one passing through a native
    // function, fails the compilation with the same two lines.
    m_thread->exception = nullptr;
    try
    {
        value = m_thread->guard([&] { return node->type()->nodeEval(node, *m_thread); });
        return true;
    }
    catch (const std::exception&)
    {
    }
    m_context->error("While %s \"%s\" during parsing:\n", what, name.c_str());
    std::ostream& out = m_context->errorStream();
    out << "ERROR: ";
    if (Object* exception = m_thread->exception)
        exception->type->outputValue(out, static_cast<void*>(&exception), false);
    else
        out << " an exception was thrown";
    out << "." << std::endl;
    m_thread->exception = nullptr;
    m_error = true;
    return false;
}

// Has three outcomes: the same node if it can't be folded, a new constant if evaluation succeeds,
// and null if evaluation fails. Only success deletes the old node, so callers must go on with the
// returned pointer.
Node* NodeAssembler::constReduce(const Function* function, Node* node)
{
    if (!reducible(function)) return node;
    const Type* result = node->type();
    // A function with the qualified name of its result type is a constructor. Folding it would put
    // one object into the tree, to be shared by every run of the expression, where each run should
    // build its own.
    if (result && (result->typeFlags() & ClassObjectsFlag) &&
        function->fullyQualifiedName() == result->name())
        return node;
    // These can't be evaluated yet or have nothing to evaluate: the no-op function, a missing or
    // unresolved result type, or a compilation without a thread.
    if (function == noOpFunction() || !result || isUnresolvedType(result) || !m_thread) return node;
    const size_t count = node->numArgs();
    for (size_t i = 0; i < count; ++i)
    {
        const Node* argument = node->arg(i);
        if (!isConstant(argument)) return node;
        // Function objects need a look only when the callee's purity depends on them. For other
        // callees it is enough that each argument is constant.
        if (!function->isPureIfArgsPure()) continue;
        const auto* functionType = dynamic_cast<const FunctionType*>(argument->type());
        if (!functionType) continue;
        const auto* object = static_cast<const FunctionObject*>(static_cast<const DataNode*>(argument)->data._Pointer);
        // A nil function object leaves nothing to examine, so the call stays in the tree with a
        // warning instead of failing the compilation.
        if (!object)
        {
            freportWarning("While trying to reduce function \"%s\", argument %zu which should have been a function "
                           "object of type \"%s\" was found to be nil",
                           qualifiedName(function).c_str(), i, qualifiedName(functionType).c_str());
            return node;
        }
        // One level is checked: the function inside the object must itself be reducible, or
        // calling it now could have effects that belong to run time.
        if (!object->function || !reducible(object->function)) return node;
    }
    Value value;
    if (!evaluateNow(node, "reducing", function->name(), value)) return nullptr;
    auto* reduced = static_cast<DataNode*>(constant(result));
    reduced->data = value;
    node->deleteSelf();
    return reduced;
}

// Turns a call through a constant function object into a direct call of the function it holds.
// With f constant, a call node holding f, a and b becomes a call on a and b alone. When this
// doesn't apply, the node comes back unchanged.
Node* NodeAssembler::functionReduce(const Function* function, Node* node)
{
    if (!m_reduceConstants || !function->isFunctionObjectCall() || node->numArgs() == 0) return node;
    Node* target = node->arg(0);
    if (!isConstant(target) || !dynamic_cast<const FunctionType*>(target->type())) return node;
    const auto* object = static_cast<const FunctionObject*>(static_cast<DataNode*>(target)->data._Pointer);
    if (!object || !object->function || object->function->isLambda()) return node;
    // The list is opened on m_nodes and filled by appending there, starting at 1 because argument
    // 0 is the function object. It has to be removed again on both paths below, before either
    // returns.
    NodeList rest = emptyNodeList();
    for (size_t i = 1; i < node->numArgs(); ++i)
        m_nodes.push_back(node->arg(i));
    Node* direct = callBestFunction(FunctionVector{object->function}, rest);
    removeNodeList(rest);
    if (!direct)
    {
        freportWarning("function indirection simplification failed");
        return node;
    }
    // Only the function object's node and the old call node go. The remaining arguments were
    // handed to the direct call and must survive.
    target->deleteSelf();
    node->deleteSelf();
    return direct;
}

// Returns null unless the node is a constant. With a thread the value comes from evaluating the
// node, and a failure there also gives null; without one the data stored in the node is taken
// directly.
SymbolicConstant* NodeAssembler::newSymbolicConstant(Name name, Node* node)
{
    if (!isConstant(node)) return nullptr;
    Value value = static_cast<DataNode*>(node)->data;
    if (m_thread && !evaluateNow(node, "creating symbolic constant", name, value)) return nullptr;
    auto* symbolicConstant = new SymbolicConstant(m_context, name.c_str(), node->type(), value);
    if (Object* documentation = retrieveDocumentation(name); documentation && m_process)
        m_process->documentation[symbolicConstant] = documentation;
    return symbolicConstant;
}

// Wraps the node in a call to its type's retain or release function. The call takes over the node
// as its argument. If no suitable function exists, an error is reported and the node itself is
// returned, so the result is not null.
Node* NodeAssembler::retainOrRelease(Node* node, bool retain)
{
    const char* which = retain ? "__retain" : "__release";
    const Type* type = node->type();
    const Name name = m_context->lookupName(which);
    const Function* function = nullptr;
    // The first overload that is a function is taken, and the signature test below applies to that
    // one alone.
    if (!name.isNull() && type)
        for (const Symbol* s = type->findSymbol(name); s && !function; s = s->nextOverload())
            function = dynamic_cast<const Function*>(s);
    if (function)
    {
        // The call stands where the node stood, so it must take one value of the type and return
        // the same type; otherwise the type of the surrounding expression would change.
        if (function->returnType() == type && function->numArgs() == 1 && function->argType(0) == type)
        {
            Node* call = newNode(function, 1);
            call->setArg(node, 0);
            return call;
        }
        freportError("Function \"%s\" of type %s does not have proper signature", function->name().c_str(),
                     type->name().c_str());
    }
    freportError("Type \"%s\" requires \"%s\" function but does not implement it", qualifiedName(type).c_str(), which);
    return node;
}

} // namespace Qz
