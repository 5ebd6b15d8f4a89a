#ifndef QZ_TESTS_LANGUAGEFIXTURE_H
#define QZ_TESTS_LANGUAGEFIXTURE_H

// What tests of the runtime build trees with: the language context with its
// built-in types, type patterns and structural functions, a plain object
// type, and node functions to build small trees by hand.

#include "compiler/QzLangContext.h"
#include "core/Class.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "core/Type.h"
#include "core/Variable.h"
#include "exec/BoolType.h"
#include "exec/CallEnvironment.h"
#include "exec/Exception.h"
#include "exec/ExceptionType.h"
#include "exec/MachineReps.h"
#include "exec/Node.h"
#include "exec/Object.h"
#include "exec/QzProcess.h"
#include "exec/StructuralFunctions.h"
#include "exec/Thread.h"
#include "types/NilType.h"
#include "types/NumberTypes.h"
#include "types/VoidType.h"

#include <cstring>
#include <initializer_list>
#include <map>
#include <ostream>
#include <string>
#include <type_traits>
#include <vector>

namespace QzTest {

// The collector's kind of an allocated block: GC_I_PTRFREE when it is not scanned.
int collectorKindOf(const void* block);

using namespace Qz;

// Makes the machine representations once for the test program; every test
// context calls it.
void ensureMachine();
// Destroys the machine ensureMachine made, if any, so a test can make its own.
void dropMachine();

// The test framework allocates fixtures on the malloc heap, which the
// collector does not scan. A fixture whose members hold collected objects (an
// assembler and its lists) derives from this as well, so that it is allocated
// where the collector looks.
struct CollectorScanned
{
    static void* operator new(size_t bytes);
    static void operator delete(void* p);
};

// A primitive type whose native values are T, in the representation `rep`,
// for tests that need a type the language context does not have.
template <typename T>
class NativeType : public PrimitiveType
{
  public:
    NativeType(Context* context, const char* name, const MachineRep* rep) : PrimitiveType(context, name, rep) {}
    Object* newObject() const override { return nullptr; }
    Value nodeEval(const Node* node, Thread& thread) const override
    {
        return Value::holding(node->evalAs<T>(thread));
    }
    void nodeEval(void* out, const Node* node, Thread& thread) const override
    {
        const T value = node->evalAs<T>(thread);
        std::memcpy(out, &value, sizeof value);
    }
    void outputValue(std::ostream& out, const Value& value, bool) const override { print(out, &value); }
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const override
    {
        print(out, valuePointer);
    }
    using Type::outputValue;

  private:
    static void print(std::ostream& out, const void* p)
    {
        if constexpr (std::is_arithmetic_v<T>)
        {
            T value;
            std::memcpy(&value, p, sizeof value);
            out << +value;
        }
    }
};

// A type of heap objects (not primitive) that tests make and print plainly.
class ObjectType : public Type
{
  public:
    ObjectType(Context* context, const char* name);
    Object* newObject() const override;
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
};

using ExceptionObject = ExceptionType::Exception;

// The language context, with what tests reach of it under short names and
// a few types of their own.
class TestContext : public QzLangContext
{
  public:
    TestContext();

    // A plain type of heap objects, "test_object".
    ObjectType* objectType;
    // A class without fields or base, "base_object".
    Class* exceptionBase;
    // What the hidden base-class words of class instances hold: the runtime
    // module's runtime.type_symbol.
    const Type* typeSymbolType;

    // The structural functions, in the global module.
    NoOp* noOp;
    SimpleBlock* statementList;
    PatternBlock* patternBlock;
    FixedFrameBlock* frame;
    DynamicCast* dynamicCast;
    ReturnFromFunction* returnValue;
    ReturnFromFunction* returnVoid;
    NonPrimitiveCondExr* conditional;
    PatternTest* patternTest;
    BoolPatternTest* boolPatternTest;
    CaseTest* caseTest;
    VariantMatch* variantMatch;
};

// Builds functions and nodes in a context.
class TreeBuilder
{
  public:
    explicit TreeBuilder(TestContext* context) : m_context(context) {}

    // A class added to the global module.
    Class* declareClass(const char* name, Class* base);
    // A native function added to the global module and resolved, as the
    // compiler resolves what it calls before anything runs.
    Function* native(const char* name, NodeFunc func, const Type* returnType, std::vector<const Type*> argTypes = {},
                     unsigned attributes = 0);
    // A function defined in the language, added and resolved: its body runs
    // in a frame of `slots` stack cells, the first `params` of which hold its
    // int arguments.
    Function* defined(const char* name, const Type* returnType, size_t params, size_t slots);
    // The first function of that name and argument count that a type's
    // loading declared in its scope; null when there is none.
    static Function* declared(const Symbol* scope, const char* name, int numArgs);
    // The function of that name in the scope whose argument types are
    // exactly these; null when there is none.
    static Function* overload(const Symbol* scope, const char* name, const std::vector<const Type*>& argTypes);
    // The call of the global overload of those argument types over the nodes.
    Node* callOf(const char* name, const std::vector<const Type*>& argTypes, std::initializer_list<Node*> args);
    // A constant node of any inline type holding the value's bytes.
    Node* constantOf(const Type* type, const Value& value);
    template <typename T>
    Node* constantOf(const Type* type, T value)
    {
        return constantOf(type, Value::holding(value));
    }
    // bump(a, b): a = a + b; b = 40; a + b. It changes both its arguments.
    Function* bump();

    // A call node as the compiler builds it: a data node for functions with
    // per-node data, and the node function chosen with the node for those
    // that choose it per node.
    Node* call(const Function* function, std::initializer_list<Node*> args = {});
    // Leaves the current activation with an int.
    Node* returnValue(Node* value);
    // Runs a call of a function defined in the language in place of the current activation.
    Node* tailCall(Node* call);
    Node* constant(int value);
    Node* boolean(bool value);
    // A constant node of an object type.
    Node* object(const Type* type, void* object);
    // The int in a stack slot of the current frame, its address, and an
    // assignment to it.
    Node* local(int slot);
    Node* localReference(int slot);
    Node* setLocal(int slot, Node* value);
    // The int variable of a stack slot, one per slot.
    StackVariable* slotVariable(int slot);

    Function* add;
    Function* greater;
    // The context's statement list.
    Function* sequence;
    // Evaluates argument 1 when argument 0 is not 0.
    Function* when;
    Function* loop;
    Function* breakWhen;
    Function* returnWhen;
    Function* fail;
    Function* assign;
    // The context's return with a value, and a tail call.
    Function* returnFunction;
    Function* tailFunction;

    void installStandardFunctions();

  private:
    TestContext* m_context;
    std::map<int, StackVariable*> m_slotVariables;
};

std::vector<std::string> frameNames(const Thread::Backtrace& frames);
std::vector<std::string> frameNames(const ExceptionObject* exception);
// True when `wanted` stand in `names` in this order. Other names may stand
// between them: the scan of the native stack may also meet frames that earlier
// calls (the collector's among them) left in the gaps of live frames.
bool framesInOrder(const std::vector<std::string>& names, const std::vector<std::string>& wanted);

} // namespace QzTest

#endif
