#ifndef QZ_TESTS_LANGUAGEFIXTURE_H
#define QZ_TESTS_LANGUAGEFIXTURE_H

// The least of the type library, the compiler and the calling conventions
// that tests of the runtime need: an int, a void and an object type with
// their representations, a context that turns run-time errors into exception
// objects, and node functions to build small trees by hand.

#include "core/Context.h"
#include "core/Function.h"
#include "core/Type.h"
#include "exec/CallEnvironment.h"
#include "exec/Exception.h"
#include "exec/MachineRep.h"
#include "exec/Node.h"
#include "exec/Object.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace QzTest {

using namespace Qz;

// A representation whose values are the first bytes of a Value.
template <typename T>
class ScalarRep : public MachineRep
{
  public:
    ScalarRep(const char* name, const char* code, NodeFunc constantFunc)
        : MachineRep(name, code, sizeof(T), 1, alignof(T), alignof(T))
    {
        constant = constantFunc;
    }
    void* valuePointer(Value& value) const override { return value._bytes; }
    const void* valuePointer(const Value& value) const override { return value._bytes; }
    Value value(void* storage) const override
    {
        Value v;
        std::memcpy(v._bytes, storage, sizeof(T));
        return v;
    }
};

class IntType : public PrimitiveType
{
  public:
    IntType(Context* context, const MachineRep* rep) : PrimitiveType(context, "int", rep) {}
    Object* newObject() const override { return nullptr; }
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    void outputValue(std::ostream& out, const Value& value, bool) const override;
    using Type::outputValue;
};

class VoidType : public PrimitiveType
{
  public:
    VoidType(Context* context, const MachineRep* rep) : PrimitiveType(context, "void", rep) {}
    Object* newObject() const override { return nullptr; }
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void*, const Node* node, Thread& thread) const override { nodeEval(node, thread); }
};

// A type of heap objects (not primitive), such as a class.
class ObjectType : public Type
{
  public:
    ObjectType(Context* context, const char* name, const MachineRep* rep);
    Object* newObject() const override;
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
};

// A language exception object: its message and the backtrace it was raised with.
struct ExceptionObject : Object
{
    const char* message;
    size_t frameCount;
    Thread::BackTraceFrame* frames;
};

class TestContext : public Context
{
  public:
    TestContext();
    Object* exceptionObject(Exception& e) override;

    ScalarRep<int32_t> intRep;
    ScalarRep<void*> pointerRep;
    ScalarRep<char> voidRep;
    IntType* intType;
    VoidType* voidType;
    ObjectType* objectType;
    ObjectType* exceptionType;
    ObjectType* nilType;
};

// Builds functions and nodes in a context.
class TreeBuilder
{
  public:
    explicit TreeBuilder(TestContext* context) : m_context(context) {}

    // A native function added to the global module.
    Function* native(const char* name, NodeFunc func, const Type* returnType, std::vector<const Type*> argTypes = {},
                     unsigned attributes = 0);
    // A function defined in the language: its body runs in a frame of `slots`
    // stack cells, the first `params` of which hold the arguments.
    Function* defined(const char* name, const Type* returnType, size_t params, size_t slots);

    Node* call(const Function* function, std::initializer_list<Node*> args = {});
    Node* constant(int value);
    // Data-node calls whose payload is a stack slot.
    Node* local(int slot);
    Node* setLocal(int slot, Node* value);

    Function* add;
    Function* greater;
    Function* sequence;
    Function* loop;
    Function* breakWhen;
    Function* returnWhen;
    Function* fail;
    Function* localFunction;
    Function* setLocalFunction;

    void installStandardFunctions();

  private:
    TestContext* m_context;
};

// Evaluates a language-defined function's call node: arguments into a new
// frame, the body under a jump point for return and tail calls.
int activate(const Node& node, Thread& thread);

std::vector<std::string> frameNames(const Thread::Backtrace& frames);
std::vector<std::string> frameNames(const ExceptionObject* exception);

} // namespace QzTest

#endif
