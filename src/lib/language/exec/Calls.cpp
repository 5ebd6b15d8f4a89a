#include "exec/Calls.h"

#include "core/Class.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/Interface.h"
#include "exec/Exception.h"
#include "exec/MachineReps.h"
#include "exec/Thread.h"
#include "exec/ValueAccess.h"
#include "exec/Vector.h"

#include <alloca.h>
#include <cstring>
#include <new>
#include <type_traits>

namespace Qz {

namespace {

template <typename T>
T invoke(NodeFunc func, const Node& node, Thread& thread)
{
    return reinterpret_cast<TypedNodeFunc<T>>(func)(node, thread);
}

// Steps into a new activation of the node's function: k zero cells on the
// stack, argument i evaluated (in the caller's frame) straight into cell i
// while i < k, then the frame pointer at the first cell. The body to run.
__attribute__((always_inline)) inline const Node& enterActivation(const Node& node, Thread& thread)
{
    const auto& function = *static_cast<const Function*>(node.symbol);
    const size_t base = thread.stack.size();
    const int64_t slots = function.frameSize() > 0 ? function.frameSize() : 0;
    thread.beginActivation(size_t(slots));
    if (Node* const* args = node.argv)
        for (size_t i = 0; i < size_t(slots) && args[i]; ++i)
            thread.stack[base + i] = args[i]->eval(thread);
    thread.framePointer = base;
    const Node* body = function.body();
    if (!body) throw UnimplementedMethodException(thread, nullptr);
    if (!body->func) throw NilNodeFuncException(thread, nullptr);
    return *body;
}

// A node made in the native frame of the node function that calls through
// it. It is never destroyed: a node's destructor clears its argument nodes,
// which here are the caller's, and a jump may leave the frame at any time.
template <typename N>
class FrameNode
{
  public:
    template <typename... Args>
    N& make(Args... args)
    {
        return *::new (m_storage) N(args...);
    }

  private:
    alignas(N) unsigned char m_storage[sizeof(N)];
};

// The nodes through which a method or interface call hands the callee the
// object it evaluated once: an object node holding it, then the caller's
// other arguments unchanged, in `argv` (room for the caller's count plus
// the terminator, taken from the caller's frame).
class ObjectCall
{
  public:
    Node& make(const Node& caller, Object* object, const Symbol* callee, Node** argv)
    {
        DataNode& objectNode = m_object.make(nullptr, object->type);
        objectNode.func = PointerRep::_rep->constant;
        objectNode.data._Pointer = object;
        argv[0] = &objectNode;
        size_t i = 1;
        for (; caller.argv[i]; ++i)
            argv[i] = caller.argv[i];
        argv[i] = nullptr;
        Node& call = m_call.make();
        call.symbol = callee;
        call.argv = argv;
        return call;
    }

  private:
    FrameNode<DataNode> m_object;
    FrameNode<Node> m_call;
};

Object* evaluatedObject(const Node& node, Thread& thread)
{
    auto* object = static_cast<Object*>(node.arg(0)->evalAs<void*>(thread));
    if (!object) throw NilArgumentException(thread, nullptr);
    return object;
}

const Class* classOf(const Object* object) { return dynamic_cast<const Class*>(object->type); }

} // namespace

template <typename T>
T Calls<T>::functionActivationFunc(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const Thread::StackRecord record(thread);
    try
    {
        const Node& body = enterActivation(node, thread);
        thread.jumpPointBegin(Thread::JumpReturn | Thread::JumpTailFuse);
        switch (qzSetJump(thread.jumpPoint()))
        {
        case 0:
            if constexpr (std::is_void_v<T>)
            {
                body.evalAs<void>(thread);
                record.restore();
                return;
            }
            else
            {
                const T result = body.evalAs<T>(thread);
                record.restore();
                return result;
            }
        case Thread::JumpTailFuse:
            // The fused call runs here, its frame above this one, its argument
            // expressions in the frame that made the tail call.
            if constexpr (std::is_void_v<T>)
            {
                functionActivationFunc(*thread.tailCallNode, thread);
                record.restore();
                return;
            }
            else
            {
                const T result = functionActivationFunc(*thread.tailCallNode, thread);
                record.restore();
                return result;
            }
        default:
            thread.jumpPointRestore();
            if constexpr (std::is_void_v<T>)
            {
                record.restore();
                return;
            }
            else
            {
                const T result = ValueAccess::load<T>(&thread.returnValue);
                record.restore();
                return result;
            }
        }
    }
    catch (...)
    {
        record.restore();
        throw;
    }
}

template <typename T>
T Calls<T>::functionReturnFunc(const Node& node, Thread& thread)
{
    if constexpr (std::is_void_v<T>)
        thread.jump(Thread::JumpReturn, 0, Value());
    else
        thread.jump(Thread::JumpReturn, 0, Value::holding(node.arg(0)->evalAs<T>(thread)));
}

template <typename T>
T Calls<T>::callMethod(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const auto* method = static_cast<const MemberFunction*>(node.symbol);
    Object* object = evaluatedObject(node, thread);
    const Class* objectClass = classOf(object);
    const Function* chosen = objectClass ? objectClass->dynamicLookup(method) : nullptr;
    if (!chosen) throw UnimplementedMethodException(thread, nullptr);
    const NodeFunc func = chosen->func(nullptr);
    if (!func) throw UnresolvedFunctionException(thread, nullptr);
    auto** argv = static_cast<Node**>(alloca((node.numArgs() + 1) * sizeof(Node*)));
    ObjectCall call;
    return invoke<T>(func, call.make(node, object, chosen, argv), thread);
}

template <typename T>
T Calls<T>::invokeInterface(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const auto* declared = static_cast<const Function*>(node.symbol);
    Object* object = evaluatedObject(node, thread);
    const auto* interface = dynamic_cast<const Interface*>(declared->scope());
    const Class* objectClass = classOf(object);
    const InterfaceImp* table = interface && objectClass ? objectClass->implementation(interface) : nullptr;
    const auto number = size_t(declared->interfaceNumber());
    if (!table || number >= table->functions.size())
    {
        if constexpr (std::is_void_v<T>)
            throw UnresolvedFunctionException(thread, nullptr);
        else
            throw BadInterfaceInvocationException(thread, nullptr);
    }
    // An implementation defined in the language is activated with its own
    // body and frame, so the call node names it; a native one gets the
    // interface's function.
    const Function* implementation = table->implementations[number];
    const Symbol* callee = implementation && implementation->body() ? implementation : declared;
    auto** argv = static_cast<Node**>(alloca((node.numArgs() + 1) * sizeof(Node*)));
    ObjectCall call;
    return invoke<T>(table->functions[number], call.make(node, object, callee, argv), thread);
}

template <typename T>
T Calls<T>::dynamicActivation(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const auto* object = static_cast<const FunctionObject*>(node.arg(0)->evalAs<void*>(thread));
    if (!object || !object->function) throw NilArgumentException(thread, nullptr);
    const Function* function = object->function;
    FrameNode<Node> storage;
    Node& call = storage.make();
    call.symbol = function;
    call.argv = node.argv + 1;
    const NodeFunc func = function->func(&call);
    if (!func) throw UnresolvedFunctionException(thread, nullptr);
    return invoke<T>(func, call, thread);
}

void tailFuse(const Node& node, Thread& thread)
{
    thread.tailCallNode = node.arg(0);
    thread.jump(Thread::JumpTailFuse, 0, Value());
}

template struct Calls<void>;
template struct Calls<float>;
template struct Calls<double>;
template struct Calls<int32_t>;
template struct Calls<int64_t>;
template struct Calls<int16_t>;
template struct Calls<int8_t>;
template struct Calls<bool>;
template struct Calls<void*>;
template struct Calls<Vector<float, 4>>;
template struct Calls<Vector<float, 3>>;
template struct Calls<Vector<float, 2>>;

} // namespace Qz
