// Constants, stack and global variables, class fields and vector elements, read
// and addressed by the value-access node functions on both kinds of thread.
#include "LanguageFixture.h"

#include "exec/GarbageCollector.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace QzTest;

namespace {

// Runs argument 0 in a frame of its own whose slot 0 holds the node's data.
template <typename T>
T inFrame(const Node& node, Thread& thread)
{
    return thread.guard([&] {
        // The frame has to exist before the slot is written, since slot numbers count from the
        // current frame and the write would otherwise hit the caller's slot 0.
        thread.newStackFrame(1);
        // The cast is unchecked, so this function may be used just on nodes created as DataNode,
        // as readInFrame does.
        thread.stackSlot(0) = static_cast<const DataNode&>(node).data;
        return node.arg(0)->evalAs<T>(thread);
    });
}

// Takes the address argument 0 yields, adds 1,000 globals, then stores argument 1 there.
int storeAfterGrowth(const Node& node, Thread& thread)
{
    // The address is taken before the globals grow and used after it. If growth moved existing
    // cells, the store would miss the variable.
    auto* cell = static_cast<int32_t*>(node.arg(0)->evalAs<void*>(thread));
    GlobalCells& globals = thread.process->globals;
    globals.resize(globals.size() + 1000);
    return *cell = node.arg(1)->evalAs<int>(thread);
}

// A node of the function f for the symbol s, with one argument or none.
Node* accessNode(NodeFunc f, const Symbol* s, Node* arg = nullptr)
{
    Node* node = new Node(arg ? 1 : 0, f, s);
    if (arg) node->setArg(arg, 0);
    return node;
}

// Fixture that evaluates hand-built nodes on an application thread and on a process thread.
// accessNode pairs a node function of a machine representation with the symbol it reads, and run
// evaluates such a tree as the root of a thread. Where a test needs the raw address or native
// value, it calls evalAs directly on the application thread.
class ValueAccessTest : public ::testing::Test
{
  protected:
    ValueAccessTest()
    {
        builder.installStandardFunctions();
        process = new Process(context);
        // Index 0 is the application thread, which tests also use for direct evaluation; index 1
        // is the process thread.
        threads = {process->newApplicationThread(), process->newProcessThread()};
    }
    ~ValueAccessTest() override
    {
        // The process was built on the context, so it is deleted first.
        delete process;
        delete context;
    }

    // Evaluates a root node; the worker is the same one every time.
    Value run(Thread* thread, const Node* root)
    {
        // Before a run on the worker the process is asked for a thread again, and it must hand
        // back the very one the caller holds, since the result is read from that thread.
        if (!thread->application)
        {
            EXPECT_EQ(process->newProcessThread(), thread);
        }
        thread->run(root, true);
        // Trees that are meant to raise cannot go through this helper;
        // FieldOfNilRaisesWithABacktrace calls thread->run itself.
        EXPECT_FALSE(thread->uncaughtException);
        return thread->returnValue;
    }

    template <typename T>
    NativeType<T>* type(const char* name, const MachineRep* rep)
    {
        auto* t = new NativeType<T>(context, name, rep);
        context->globalModule()->addSymbol(t);
        return t;
    }

    // A node that reads the slot-0 variable of `type` in a frame whose slot 0 holds `data`.
    template <typename T>
    Node* readInFrame(const Type* valueType, const Value& data)
    {
        // T must be the native type of valueType's representation, because inFrame<T> evaluates
        // the load below as T.
        auto* variable = new StackVariable(context, "v", valueType, 0, 0);
        context->globalModule()->addSymbol(variable);
        // This function has no body. It serves as the node's symbol and carries the return type of
        // the value read.
        auto* frame = new Function(context, "inFrame");
        frame->setReturnType(valueType);
        context->globalModule()->addSymbol(frame);
        auto* node = new DataNode(1, nodeFunc<T>(inFrame<T>), frame);
        node->data = data;
        node->setArg(accessNode(valueType->machineRep()->dereferenceStack, variable), 0);
        return node;
    }

    // The context must stay declared before the builder, whose initializer uses it; members are
    // initialized in order of declaration.
    TestContext* context = new TestContext;
    TreeBuilder builder{context};
    Process* process;
    std::vector<Thread*> threads;
};

TEST_F(ValueAccessTest, ConstantsYieldTheirDataInTheirKind)
{
    Thread* thread = threads[0];
    // The symbol here is the int type, yet the result is -2.25: the node function decides how the
    // data is read, not the type attached to the node.
    auto* node = new DataNode(0, DoubleRep::_rep->constant, context->intType);
    node->data._double = -2.25;
    EXPECT_EQ(node->evalAs<double>(*thread), -2.25);
    auto* none = new DataNode(0, VoidRep::_rep->constant, context->voidType);
    // The data is set to a nonzero value to show that a void constant ignores it and the run still
    // returns 0.
    none->data._int = 5;
    none->evalAs<void>(*thread);
    EXPECT_EQ(run(thread, none)._int64, 0);
}

// f(n) = n < 1 ? n : n + f(n - 1), and the same with the inner call first.
TEST_F(ValueAccessTest, SlotZeroReadsTheArgumentOfTheCurrentCall)
{
    // With the inner call first, slot 0 is read after the callee's frame has come and gone, so it
    // must again be the caller's argument. The other order reads it before the call.
    for (bool innerFirst : {false, true})
    {
        // The function is created without a body because the body has to call the function itself.
        Function* f = builder.defined("f", context->intType, 1, 1);
        Node* inner = builder.call(f, {builder.call(builder.add, {builder.local(0), builder.constant(-1)})});
        Node* sum = innerFirst ? builder.call(builder.add, {inner, builder.local(0)})
                               : builder.call(builder.add, {builder.local(0), inner});
        // When 1 > n, returnWhen leaves the function with n; otherwise the sequence goes on to the
        // sum.
        f->setBody(builder.call(
            builder.sequence,
            {builder.call(builder.returnWhen, {builder.call(builder.greater, {builder.constant(1), builder.local(0)}),
                                               builder.local(0)}),
             sum}));
        for (Thread* thread : threads)
        {
            // 4 + 3 + 2 + 1 + 0 = 10, with the recursion ending at n = 0.
            EXPECT_EQ(run(thread, builder.call(f, {builder.constant(4)}))._int, 10);
            EXPECT_EQ(run(thread, builder.call(f, {builder.constant(0)}))._int, 0);
        }
    }
}

TEST_F(ValueAccessTest, StackLoadsReadTheWidthAndSignOfTheirKind)
{
    Value shortMinus2;
    shortMinus2._short = -2;
    Value byte200;
    // The byte is read back as a signed char: 200 - 256 = -56.
    byte200._bytes[0] = 200;
    Value int64Big;
    // The low 32 bits of this number are all zero, so a load that is too narrow would give 0.
    int64Big._int64 = -(int64_t(1) << 40);
    Value boolTwo;
    boolTwo._bytes[0] = 2;
    Value intMinus7;
    intMinus7._int = -7;

    const Type* shortType = context->shortType;
    const Type* byteType = context->byteType;
    const Type* int64Type = context->int64Type;
    const BoolType* boolType = context->boolType;
    for (Thread* thread : threads)
    {
        EXPECT_EQ(run(thread, readInFrame<int16_t>(shortType, shortMinus2))._short, -2);
        EXPECT_EQ(run(thread, readInFrame<int8_t>(byteType, byte200))._char, -56);
        EXPECT_EQ(run(thread, readInFrame<int64_t>(int64Type, int64Big))._int64, -(int64_t(1) << 40));
        EXPECT_EQ(run(thread, readInFrame<int32_t>(context->intType, intMinus7))._int, -7);
        // Any byte but 0 is true, and a bool result is the byte 1.
        EXPECT_EQ(run(thread, readInFrame<bool>(boolType, boolTwo))._bytes[0], 1);
    }
    Thread* thread = threads[0];
    // Here the nodes are evaluated directly, without inFrame, so the test sets up the frame and
    // its slot itself.
    thread->newStackFrame(1);
    thread->stackSlot(0) = shortMinus2;
    Node* read = accessNode(ShortRep::_rep->dereferenceStack, new StackVariable(context, "s", shortType, 0, 0));
    EXPECT_EQ(int64_t(read->evalAs<int16_t>(*thread)), -2);
    Node* address = accessNode(ShortRep::_rep->referenceStack, read->symbol);
    // The reference form yields the address of the slot itself, not of a copy.
    EXPECT_EQ(address->evalAs<void*>(*thread), &thread->stackSlot(0));
}

TEST_F(ValueAccessTest, GlobalReferenceOutlivesAppendedGlobals)
{
    Function* storeLater = builder.native("storeLater", nodeFunc<int>(storeAfterGrowth), context->intType,
                                          {context->intType, context->intType});
    for (Thread* thread : threads)
    {
        // The index is taken before the resize, so it names the cell that is appended next.
        const auto index = int32_t(process->globals.size());
        process->globals.resize(process->globals.size() + 1);
        auto* global = new GlobalVariable(context, "g", context->intType, index, 0, nullptr);
        context->globalModule()->addSymbol(global);
        Node* reference = accessNode(IntRep::_rep->referenceGlobal, global);
        // The address is checked before the growth, as a baseline for the store through the same
        // node below.
        EXPECT_EQ(reference->evalAs<void*>(*threads[0]), &process->globals[size_t(index)]);

        run(thread, builder.call(storeLater, {reference, builder.constant(77)}));
        // One cell was added for the variable and 1,000 by storeAfterGrowth.
        EXPECT_EQ(process->globals.size(), size_t(index) + 1001);
        // The value is read by node and then directly from the cell, so a store into memory the
        // globals had left behind would show up.
        EXPECT_EQ(run(thread, accessNode(IntRep::_rep->dereferenceGlobal, global))._int, 77);
        EXPECT_EQ(process->globals[size_t(index)]._int, 77);
    }
}

TEST_F(ValueAccessTest, FieldsOfAnObjectAfterItsTypeWord)
{
    // An object of one type word and an int field at offset 4.
    auto* object = static_cast<char*>(GarbageCollector::allocate(16));
    *reinterpret_cast<const Type**>(object) = context->objectType;
    const int32_t field = 1234;
    // The type word takes 8 bytes and the field's offset is counted from its end, so the int lies
    // at bytes 12 to 15, the last four of the 16 allocated.
    std::memcpy(object + 8 + 4, &field, sizeof field);

    auto* member = new MemberVariable(context, "count", context->intType, 0, false, Variable::Attribute(0));
    // The offset leaves out the type word; the node functions add its 8 bytes, as the address
    // check below shows with object + 12.
    member->setOffset(4);
    context->objectType->addSymbol(member);
    auto* objectNode = new DataNode(0, PointerRep::_rep->constant, context->objectType);
    objectNode->data._Pointer = object;
    Node* read = accessNode(IntRep::_rep->dereferenceClassMember, member, objectNode);
    Node* address = accessNode(IntRep::_rep->referenceClassMember, member, objectNode);

    for (Thread* thread : threads)
        EXPECT_EQ(run(thread, read)._int, 1234);
    EXPECT_EQ(address->evalAs<void*>(*threads[0]), object + 12);
}

TEST_F(ValueAccessTest, FieldOfNilRaisesWithABacktrace)
{
    auto* member = new MemberVariable(context, "count", context->intType, 0, false, Variable::Attribute(0));
    context->objectType->addSymbol(member);
    Function* reader = builder.defined("reader", context->intType, 0, 0);
    // Forming a field's address must raise on nil just as reading the field does, or the caller
    // would receive a small invalid pointer.
    for (NodeFunc access : {IntRep::_rep->dereferenceClassMember, IntRep::_rep->referenceClassMember})
    {
        Node* field = accessNode(access, member, new DataNode(0, PointerRep::_rep->constant, context->nilType));
        // The access sits inside an addition in the body of `reader`, so the error has to pass
        // through both the unfinished sum and the call.
        reader->setBody(builder.call(builder.add, {field, builder.constant(1)}));
        for (Thread* thread : threads)
        {
            thread->run(builder.call(reader), true);
            // This must stop the test on failure, because returnValue holds an exception object
            // just when the run ended with an uncaught exception.
            ASSERT_TRUE(thread->uncaughtException);
            auto* exception = static_cast<ExceptionObject*>(thread->returnValue._Pointer);
            EXPECT_STREQ(exception->message.c_str(), "nil argument to function");
            const std::vector<std::string> names = frameNames(exception);
            // The name is searched for and not expected at a fixed position, so other frames may
            // appear in the backtrace.
            EXPECT_NE(std::find(names.begin(), names.end(), "reader"), names.end()) << ::testing::PrintToString(names);
        }
    }
}

TEST_F(ValueAccessTest, VectorElementsByNumber)
{
    const Type* floatType = context->floatType;
    NativeType<Vector<float, 3>>* vector3 = type<Vector<float, 3>>("Vector3f", Vector3FloatRep::_rep);
    // The number after the type is the element's index in the vector: 1 for y and 2 for z.
    auto* y = new MemberVariable(context, "y", floatType, 1, false, Variable::Attribute(0));
    auto* z = new MemberVariable(context, "z", floatType, 2, false, Variable::Attribute(0));
    vector3->addSymbols(y, z, nullptr);

    auto* value = new DataNode(0, Vector3FloatRep::_rep->constant, vector3);
    value->data._Vector[0] = 1;
    value->data._Vector[1] = 2;
    value->data._Vector[2] = 3;
    // extractMember takes the vector itself as its argument, while the two forms used further down
    // take a pointer to one.
    Node* extract = accessNode(Vector3FloatRep::_rep->extractMember, y, value);
    for (Thread* thread : threads)
        EXPECT_EQ(run(thread, extract)._float, 2.0f);

    float storage[3] = {4, 5, 6};
    auto* reference = new DataNode(0, PointerRep::_rep->constant, context->objectType);
    // The pointer leads straight to the floats with no type word before them, unlike the object in
    // the field test.
    reference->data._Pointer = storage;
    Node* address = accessNode(Vector3FloatRep::_rep->referenceMember, z, reference);
    Node* read = accessNode(Vector3FloatRep::_rep->dereferenceMember, z, reference);
    // Element 2 lies 2 * 4 = 8 bytes from the start, with nothing added for a type word.
    EXPECT_EQ(address->evalAs<float*>(*threads[0]), reinterpret_cast<float*>(reinterpret_cast<char*>(storage) + 8));
    EXPECT_EQ(read->evalAs<float>(*threads[0]), 6.0f);
    // The node takes its type from the member, so extracting from a vector gives a float node.
    EXPECT_EQ(extract->type(), floatType);
}

} // namespace
