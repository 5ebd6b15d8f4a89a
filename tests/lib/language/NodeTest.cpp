// Nodes, values and heap objects.
#include "LanguageFixture.h"

#include "exec/GarbageCollector.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace QzTest;

namespace {

class NodeTest : public ::testing::Test
{
  protected:
    NodeTest() { builder.installStandardFunctions(); }
    ~NodeTest() override { delete context; }

    TestContext* context = new TestContext;
    TreeBuilder builder{context};
};

// A node without arguments has no argument array at all, while one with arguments ends its array
// with a null: two arguments, so argv[2] is null. markChangeEnd() has to cope with both shapes.
TEST_F(NodeTest, ShapeOfNodes)
{
    Node* leaf = new Node(0, nullptr, nullptr);
    EXPECT_EQ(leaf->argv, nullptr);
    EXPECT_EQ(leaf->numArgs(), 0u);
    EXPECT_EQ(leaf->type(), nullptr);
    leaf->markChangeEnd();

    Node* sum = builder.call(builder.add, {builder.constant(2), builder.constant(3)});
    EXPECT_EQ(sum->numArgs(), 2u);
    EXPECT_EQ(sum->argv[2], nullptr);
    EXPECT_EQ(sum->type(), context->intType);
    sum->markChangeEnd();

    auto* data = new DataNode(nullptr, context->intType);
    EXPECT_EQ(data->func, nullptr);
    EXPECT_EQ(data->data._int64, 0);

    // Each kind is a block of its own size.
    EXPECT_EQ(GC_base(sum), static_cast<void*>(sum));
    EXPECT_GE(GC_size(sum), sizeof(Node));
    EXPECT_GE(GC_size(data), sizeof(DataNode));
    // The collector rounds sizes up, so this holds because the annotated node is enough larger to
    // get a bigger block.
    EXPECT_NE(GC_size(new AnnotatedNode()), GC_size(sum));
}

// Both forms run the same tree, 40 + (1 + 1): eval() yields a Value whose member the caller picks,
// evalAs<int>() the int itself.
TEST_F(NodeTest, EvaluatesThroughTheResultType)
{
    Process* process = new Process(context);
    Thread* thread = process->newApplicationThread();
    Node* sum = builder.call(builder.add, {builder.constant(40), builder.call(builder.add, {builder.constant(1),
                                                                                            builder.constant(1)})});
    EXPECT_EQ(sum->eval(*thread)._int, 42);
    EXPECT_EQ(sum->evalAs<int>(*thread), 42);
    delete process;
}

// The id is "n" and the address in hex without its last digit: a node at 0x1230 would be "n123".
TEST_F(NodeTest, MangledIdsFollowTheAddress)
{
    Node* a = new Node();
    Node* b = new Node();
    std::ostringstream expected;
    expected << "n" << std::hex << (reinterpret_cast<uintptr_t>(a) >> 4);
    EXPECT_EQ(std::string(a->mangledId()), expected.str());
    EXPECT_NE(std::string(a->mangledId()), std::string(b->mangledId()));
}

// Destroying the outer node must also reach the inner one. The destructor is called explicitly, so
// the memory is not given back and the fields can still be read.
TEST_F(NodeTest, DestructorClearsArgumentsDepthFirst)
{
    Node* inner = builder.call(builder.add, {builder.constant(1), builder.constant(2)});
    Node* outer = builder.call(builder.add, {inner, builder.constant(3)});
    outer->~Node();
    EXPECT_EQ(outer->argv, nullptr);
    EXPECT_EQ(inner->argv, nullptr);
}

TEST_F(NodeTest, AnnotatedNodesPoisonTheirSourceOnDestruction)
{
    auto* node = new AnnotatedNode(0, nullptr, builder.add, 12, 4, context->internName("a.qz"));
    EXPECT_EQ(node->linenum, 12);
    EXPECT_EQ(node->sourceFileName.str(), "a.qz");
    node->~AnnotatedNode();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(node->sourceFileName.pointer()), 0xdeadbeefu);
}

// A release without a retain must leave the count at 0 and add no entry. After two retains and one
// release the count is 1, and the last release removes the entry instead of keeping a zero.
TEST_F(NodeTest, ExternalReferenceCounts)
{
    Object* object = context->objectType->newObject();
    object->releaseExternal();
    EXPECT_EQ(Object::externalCount(object), 0);
    EXPECT_EQ(Object::_externalHeap.count(object), 0u);
    object->retainExternal();
    object->retainExternal();
    object->releaseExternal();
    EXPECT_EQ(Object::externalCount(object), 1);
    object->releaseExternal();
    EXPECT_EQ(Object::_externalHeap.count(object), 0u);
}

// An object held only through the external table survives collections.
TEST_F(NodeTest, ExternalReferencesKeepObjectsAlive)
{
    // Holds the address with its bits inverted, because the collector scans the stack for anything
    // that looks like a pointer and a plain copy would keep the object alive by itself.
    uintptr_t hidden;
    {
        Object* object = context->objectType->newObject();
        object->retainExternal();
        hidden = ~reinterpret_cast<uintptr_t>(object);
    }
    for (int i = 0; i < 20000; ++i)
        context->objectType->newObject();
    GarbageCollector::collect();
    // Allocating again after the collection gives freed blocks a chance to be reused before the
    // object is read back.
    for (int i = 0; i < 20000; ++i)
        context->objectType->newObject();
    auto* object = reinterpret_cast<Object*>(~hidden);
    EXPECT_EQ(object->type, context->objectType);
    object->releaseExternal();
}

// The overwritten type word makes later use of a destroyed object show up as a recognisable
// address.
TEST_F(NodeTest, ObjectDestructorPoisonsTheTypeWord)
{
    Object* object = context->objectType->newObject();
    object->~Object();
    EXPECT_EQ(reinterpret_cast<uintptr_t>(object->type), 0xdeadbeefu);
}

} // namespace
