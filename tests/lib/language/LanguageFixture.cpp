/*
 * Supplies the node functions, the context and the tree building with which runtime tests run
 * small programs made by hand. TreeBuilder puts functions into the global module, resolves them
 * and makes nodes that refer to them. Evaluation starts at a node's function, which evaluates its
 * child nodes itself, while break and return leave through jumps on the thread. One machine is
 * shared through a static pointer and has to exist before a context is built.
 * installStandardFunctions must run before trees use add, assign or the builder's other function
 * members, which the constructor does not set.
 */
#include "LanguageFixture.h"

#include "types/OpaqueType.h"

#include "core/Class.h"
#include "core/TypePattern.h"
#include "exec/GarbageCollector.h"
#include "exec/GenericMachine.h"

#include <gc/gc_mark.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <ostream>
#include <stdexcept>

namespace QzTest {

// The block must be the start of an object in the collector's heap. The size found along with the
// kind is dropped.
int collectorKindOf(const void* block)
{
    size_t size = 0;
    return GC_get_kind_and_size(block, &size);
}

namespace {

int addInts(const Node& node, Thread& thread)
{
    // The frame lives until the function returns, so both arguments are evaluated inside it.
    NodeFrame frame(node, thread);
    // C++ does not fix which operand of + is evaluated first, so the arguments should not depend
    // on each other's side effects.
    return node.arg(0)->evalAs<int>(thread) + node.arg(1)->evalAs<int>(thread);
}

int greaterInts(const Node& node, Thread& thread)
{
    // The result is an int, 1 or 0, because the conditions below are read as int.
    return node.arg(0)->evalAs<int>(thread) > node.arg(1)->evalAs<int>(thread) ? 1 : 0;
}

int whenTrue(const Node& node, Thread& thread)
{
    // The value of argument 1 is dropped: the result is 0 whether it ran or not.
    if (node.arg(0)->evalAs<int>(thread)) node.arg(1)->eval(thread);
    return 0;
}

// Repeats its body until a break; a continue starts the next round.
int loopOf(const Node& node, Thread& thread)
{
    for (;;)
    {
        // Only continue and break are caught here. A return is not in the mask, so it is left to a
        // jump point further out.
        thread.jumpPointBegin(Thread::JumpContinue | Thread::JumpBreak);
        // Gives 0 when the jump point is set, and the reason of the jump when control comes back
        // here from inside the body.
        const int reason = qzSetJump(thread.jumpPoint());
        if (reason == 0)
        {
            node.arg(0)->eval(thread);
            // The body ended without a jump. Its jump point is closed before the next round opens
            // another, so that begin and end stay paired.
            thread.jumpPointEnd();
            continue;
        }
        // After a jump the thread is restored first, and only then is the jump point closed.
        thread.jumpPointRestore();
        thread.jumpPointEnd();
        // A continue falls through to the next round; a break ends the loop with 0.
        if (reason == Thread::JumpBreak) return 0;
    }
}

int breakWhenTrue(const Node& node, Thread& thread)
{
    // A jump taken here does not come back, so the return below is reached only when the condition
    // is 0.
    if (node.arg(0)->evalAs<int>(thread)) thread.jump(Thread::JumpBreak, 0, Value());
    return 0;
}

int returnWhenTrue(const Node& node, Thread& thread)
{
    if (node.arg(0)->evalAs<int>(thread))
    {
        Value result;
        // Only the int member is filled, so this serves functions that return int.
        result._int = node.arg(1)->evalAs<int>(thread);
        thread.jump(Thread::JumpReturn, 0, result);
    }
    return 0;
}

int failOutOfRange(const Node& node, Thread& thread)
{
    // The frame is set up before the throw, so the exception leaves from within it.
    NodeFrame frame(node, thread);
    throw OutOfRangeException(thread, nullptr);
}

int assignInt(const Node& node, Thread& thread)
{
    // Argument 0 is declared as int but must yield an address, as localReference does; a node that
    // yields the int itself would be used as a pointer.
    auto* cell = static_cast<int32_t*>(node.arg(0)->evalAs<void*>(thread));
    // The stored value is also the result, so an assignment can stand as an operand.
    return *cell = node.arg(1)->evalAs<int>(thread);
}

// Null while there is no machine; only ensureMachine and dropMachine change it.
GenericMachine* s_machine = nullptr;

} // namespace

void ensureMachine()
{
    if (!s_machine) s_machine = new GenericMachine;
}

void* CollectorScanned::operator new(size_t bytes)
{
    // The collector scans such a block for pointers but never reclaims it, so it lives until
    // operator delete frees it.
    void* p = GC_MALLOC_UNCOLLECTABLE(bytes);
    // An ordinary operator new must not return null, so failure is thrown.
    if (!p) throw std::bad_alloc();
    return p;
}

void CollectorScanned::operator delete(void* p) { GC_FREE(p); }

void dropMachine()
{
    delete s_machine;
    // Cleared so that the next ensureMachine makes a new machine.
    s_machine = nullptr;
}

ObjectType::ObjectType(Context* context, const char* name) : Type(context, name, PointerRep::_rep)
{
    // Values are pointers to heap objects, so the primitive flag is taken off and instances are
    // marked as mutable.
    clearTypeFlags(PrimitiveFlag);
    setTypeFlags(MutableObjectFlag);
}

Object* ObjectType::newObject() const
{
    void* block = GarbageCollector::allocate(sizeof(Object));
    // The object is constructed in collected memory, so callers do not delete it.
    return new (block) Object(this);
}

Value ObjectType::nodeEval(const Node* node, Thread& thread) const { return evalPointer(node, thread); }

void ObjectType::nodeEval(void* out, const Node* node, Thread& thread) const { evalPointer(out, node, thread); }

namespace {

// The machine comes before any context.
const char* afterMachine(const char* name)
{
    // Called while the base constructor's argument is evaluated, the only point in TestContext
    // that comes before the base is built.
    ensureMachine();
    return name;
}

} // namespace

namespace {

// The first function of that name and kind in the global module.
template <typename Kind>
Kind* structural(Context* context, const char* name)
{
    Symbol* root = context->globalModule();
    // A name alone is not enough: "?:" has one overload per built-in type besides the structural
    // one, so the chain is searched by class. The result is null when no overload is of that kind.
    for (Symbol* s = root->findSymbol(context->lookupName(name)); s; s = s->nextOverload())
        if (auto* found = dynamic_cast<Kind*>(s)) return found;
    return nullptr;
}

} // namespace

TestContext::TestContext() : QzLangContext(afterMachine("test"), "test")
{
    objectType = new ObjectType(this, "test_object");
    exceptionBase = new Class(this, "base_object", nullptr);
    globalModule()->addSymbols(objectType, exceptionBase, nullptr);
    typeSymbolType = typeSymbolHandleType;

    noOp = noOpFunction;
    statementList = statementListFunction;
    patternBlock = patternBlockFunction;
    frame = frameBlockFunction;
    dynamicCast = structural<DynamicCast>(this, "__dynamic_cast");
    returnValue = returnValueFunction;
    returnVoid = returnVoidFunction;
    // This is the global "__case", a different function from "__case_test" below.
    variantMatch = caseFunction;
    conditional = structural<NonPrimitiveCondExr>(this, "?:");
    patternTest = structural<PatternTest>(this, "__pattern_test");
    boolPatternTest = structural<BoolPatternTest>(this, "__bool_pattern_test");
    caseTest = structural<CaseTest>(this, "__case_test");
}

Function* TreeBuilder::native(const char* name, NodeFunc func, const Type* returnType, std::vector<const Type*> argTypes,
                              unsigned attributes)
{
    Function::DeclStringList names;
    // Types are passed by name, qualified so that one inside a namespace is named in full.
    for (const Type* type : argTypes)
        names.emplace_back(type->fullyQualifiedName().c_str());
    auto* function = new Function(m_context, name, func, attributes, Function::DeclReturn,
                                  returnType->fullyQualifiedName().c_str(), Function::DeclArgList, &names,
                                  Function::DeclEnd);
    m_context->globalModule()->addSymbol(function);
    // Return and argument types were given only as names; resolving turns them into types.
    function->resolve();
    return function;
}

Function* TreeBuilder::defined(const char* name, const Type* returnType, size_t params, size_t slots)
{
    Function::ParameterList parameters;
    for (size_t i = 0; i < params; ++i)
    {
        parameters.push_back(new ParameterVariable(m_context, ("p" + std::to_string(i)).c_str(), m_context->intType, 0));
        // Parameter i is called "p" and its number and lives in slot i, so local(0) reads p0.
        parameters.back()->setAddress(int32_t(i));
    }
    // The body is still null and is set later with setBody, so a body can call its own function.
    // The cast gives the null a type, which picks the constructor that takes a node.
    auto* function = new Function(m_context, name, returnType, int(params), parameters.data(), static_cast<Node*>(nullptr), 0);
    // The slots include the parameters: bump has 2 and 2, which leaves no room for further locals.
    function->setFrameSize(int64_t(slots));
    m_context->globalModule()->addSymbol(function);
    function->resolve();
    return function;
}

Function* TreeBuilder::declared(const Symbol* scope, const char* name, int numArgs)
{
    const Name wanted = scope->context()->lookupName(name);
    for (Symbol* s = wanted.isNull() ? nullptr : scope->findSymbol(wanted); s; s = s->nextOverload())
    {
        auto* function = dynamic_cast<Function*>(s);
        // Only the number of arguments is compared, so with several such overloads the first in
        // the chain wins.
        if (function && function->numArgs() == numArgs) return function;
    }
    return nullptr;
}

Function* TreeBuilder::overload(const Symbol* scope, const char* name, const std::vector<const Type*>& argTypes)
{
    const Name wanted = scope->context()->lookupName(name);
    for (Symbol* s = wanted.isNull() ? nullptr : scope->findSymbol(wanted); s; s = s->nextOverload())
    {
        auto* function = dynamic_cast<Function*>(s);
        // Checking the count first keeps the index in the loop below within the function's
        // arguments.
        if (!function || function->numArgs() != int(argTypes.size())) continue;
        function->resolve();
        // Types are compared by pointer, so a related type does not count. With no argument types,
        // a function without arguments matches.
        bool same = true;
        for (size_t i = 0; i < argTypes.size(); ++i)
            same = same && function->argType(int(i)) == argTypes[i];
        if (same) return function;
    }
    return nullptr;
}

Node* TreeBuilder::callOf(const char* name, const std::vector<const Type*>& argTypes, std::initializer_list<Node*> args)
{
    const Function* function = overload(m_context->globalModule(), name, argTypes);
    // Throwing names the missing overload in the test's output instead of passing a null function
    // on to call.
    if (!function) throw std::runtime_error(std::string("no overload of ") + name);
    return call(function, args);
}

Node* TreeBuilder::constantOf(const Type* type, const Value& value)
{
    auto* node = new DataNode(0, type->machineRep()->constant, type);
    node->data = value;
    return node;
}

Function* TreeBuilder::bump()
{
    // For bump(2, 3), slot 0 becomes 5, slot 1 becomes 40 and the last node gives 45.
    Function* f = defined("bump", m_context->intType, 2, 2);
    f->setBody(call(sequence, {setLocal(0, call(add, {local(0), local(1)})), setLocal(1, constant(40)),
                               call(add, {local(0), local(1)})}));
    return f;
}

Node* TreeBuilder::call(const Function* function, std::initializer_list<Node*> args)
{
    Node* node = function->isDataNode()
                     ? new DataNode(int(args.size()), function->func(nullptr), function)
                     : new Node(int(args.size()), function->func(nullptr), function);
    node->setArgs(args.begin(), args.size());
    // The choice is made from the node itself, so it comes after the arguments have been set.
    if (function->perNodeFunc()) node->func = function->func(node);
    return node;
}

Node* TreeBuilder::returnValue(Node* value) { return call(returnFunction, {value}); }

Node* TreeBuilder::tailCall(Node* callNode) { return call(tailFunction, {callNode}); }

Node* TreeBuilder::constant(int value)
{
    auto* node = new DataNode(0, IntRep::_rep->constant, m_context->intType);
    node->data._int = value;
    return node;
}

Node* TreeBuilder::boolean(bool value)
{
    auto* node = new DataNode(0, BoolRep::_rep->constant, m_context->boolType);
    node->data._bool = value;
    return node;
}

Node* TreeBuilder::object(const Type* type, void* object)
{
    // The pointer may be null, which makes a nil constant of that type.
    auto* node = new DataNode(0, PointerRep::_rep->constant, type);
    node->data._Pointer = object;
    return node;
}

Class* TreeBuilder::declareClass(const char* name, Class* base)
{
    auto* c = new Class(m_context, name, base);
    m_context->globalModule()->addSymbol(c);
    return c;
}

StackVariable* TreeBuilder::slotVariable(int slot)
{
    // The map puts in a null on first use, and the reference lets the new variable fill that
    // entry, so later nodes of the slot share one variable.
    StackVariable*& variable = m_slotVariables[slot];
    if (!variable)
    {
        variable = new StackVariable(m_context, ("local" + std::to_string(slot)).c_str(), m_context->intType, slot, 0);
        m_context->globalModule()->addSymbol(variable);
    }
    return variable;
}

Node* TreeBuilder::local(int slot) { return new Node(0, IntRep::_rep->dereferenceStack, slotVariable(slot)); }

Node* TreeBuilder::localReference(int slot) { return new Node(0, IntRep::_rep->referenceStack, slotVariable(slot)); }

// The target is passed as an address, which is what assignInt stores through.
Node* TreeBuilder::setLocal(int slot, Node* value) { return call(assign, {localReference(slot), value}); }

void TreeBuilder::installStandardFunctions()
{
    const Type* i = m_context->intType;
    add = native("+", nodeFunc<int>(addInts), i, {i, i}, Function::AttrOperator);
    greater = native(">", nodeFunc<int>(greaterInts), i, {i, i}, Function::AttrOperator);
    sequence = m_context->statementList;
    // Arguments reach a native function as unevaluated nodes, which lets these decide whether and
    // how often a body runs.
    when = native("__if", nodeFunc<int>(whenTrue), i, {i, i});
    loop = native("__loop", nodeFunc<int>(loopOf), i, {i});
    breakWhen = native("__break_when", nodeFunc<int>(breakWhenTrue), i, {i});
    returnWhen = native("__return_when", nodeFunc<int>(returnWhenTrue), i, {i, i});
    fail = native("fail", nodeFunc<int>(failOutOfRange), i);
    assign = native("=", nodeFunc<int>(assignInt), i, {i, i}, Function::AttrOperator | Function::AttrAssign);
    returnFunction = m_context->returnValue;
    tailFunction = new TailFuseReturn(m_context, "__tail_call");
    m_context->globalModule()->addSymbol(tailFunction);
}

std::vector<std::string> frameNames(const Thread::Backtrace& frames)
{
    std::vector<std::string> names;
    for (const auto& frame : frames)
        names.push_back(frame.symbol->name().str());
    return names;
}

std::vector<std::string> frameNames(const ExceptionObject* exception)
{
    // Copies the stored frames into a backtrace, so that the overload above does the work.
    return frameNames(Thread::Backtrace(exception->backtrace.begin(), exception->backtrace.end()));
}

bool framesInOrder(const std::vector<std::string>& names, const std::vector<std::string>& wanted)
{
    auto at = names.begin();
    for (const auto& name : wanted)
    {
        at = std::find(at, names.end(), name);
        if (at == names.end()) return false;
        // Steps past the match, so a name wanted twice needs two frames. From {a, x, b}, the
        // wanted {a, b} is found and {b, a} is not.
        ++at;
    }
    return true;
}

} // namespace QzTest
