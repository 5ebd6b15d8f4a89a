// The collector interface and the allocation policies.
#include "LanguageFixture.h"

#include "exec/AllocationPolicy.h"
#include "exec/GarbageCollector.h"

#include <ZolTest/CapturedOutput.h>
#include <gtest/gtest.h>

using namespace QzTest;

namespace {

// Exercises the collector's static interface: the stack of allocation policies, the counted
// disabling, pointer recognition and the debug finalizer. Requests go through whichever policy is
// on top, so a test pushes a policy, allocates, and pops it again. That stack is shared between
// tests, which is why each push is matched by a pop. Linked lists of numbered cells serve as the
// test data: if memory is reclaimed too early, a later allocation overwrites it and the numbering
// breaks.
struct Cell
{
    Cell* next;
    int64_t value;
};

// A list of `count` cells numbered from `first`, allocated through the current policy.
Cell* makeList(int count, int64_t first)
{
    // Building from the last cell back lets each new cell point at a finished one. For count 3 and
    // first 10 the values are stored as 12, 11, 10, and the head returned holds 10. A count of
    // zero gives null.
    Cell* head = nullptr;
    for (int i = count - 1; i >= 0; --i)
    {
        auto* cell = static_cast<Cell*>(GarbageCollector::allocate(sizeof(Cell)));
        cell->next = head;
        cell->value = first + i;
        head = cell;
    }
    return head;
}

// The list must have exactly count cells: one that ends early fails on the null test, which has to
// come before the value is read, and one that runs on fails the final comparison with null.
bool listIntact(const Cell* head, int count, int64_t first)
{
    for (int i = 0; i < count; ++i, head = head->next)
        if (!head || head->value != first + i || !GarbageCollector::isGCPointer(head)) return false;
    return head == nullptr;
}

class GarbageCollectorTest : public ::testing::Test
{
  protected:
    void SetUp() override { GarbageCollector::init(); }
};

TEST_F(GarbageCollectorTest, PopAfterInitLeavesNoPolicy)
{
    ASSERT_NE(GarbageCollector::currentAPI(), nullptr);
    EXPECT_NE(dynamic_cast<GCHeapAPI*>(GarbageCollector::currentAPI()), nullptr);
    GarbageCollector::popAPI();
    EXPECT_EQ(GarbageCollector::currentAPI(), nullptr);
    GarbageCollector::popAPI(); // nothing to pop
    // Requests made meanwhile still get collected memory.
    EXPECT_TRUE(GarbageCollector::isGCPointer(GarbageCollector::allocate(16)));
    // Restores a policy, because the stack outlives this test.
    GarbageCollector::pushMainHeapAPI();
    EXPECT_NE(GarbageCollector::currentAPI(), nullptr);
}

TEST_F(GarbageCollectorTest, PushedPoliciesStackUp)
{
    GarbageCollector::API* base = GarbageCollector::currentAPI();
    const struct
    {
        // Each row pairs a push function with a check of the dynamic type it must produce. The
        // lambdas capture nothing, so they convert to plain function pointers.
        GarbageCollector::API* (*push)();
        bool (*isKind)(GarbageCollector::API*);
    } kinds[] = {
        {GarbageCollector::pushMainHeapAPI, [](GarbageCollector::API* a) { return !!dynamic_cast<GCHeapAPI*>(a); }},
        {GarbageCollector::pushMainHeapNoOptAPI,
         [](GarbageCollector::API* a) { return !!dynamic_cast<GCHeapNoOptAPI*>(a); }},
        {GarbageCollector::pushAutoreleaseAPI, [](GarbageCollector::API* a) { return !!dynamic_cast<GCPoolAPI*>(a); }},
        {GarbageCollector::pushMallocAutoreleaseAPI,
         [](GarbageCollector::API* a) { return !!dynamic_cast<GCMallocPoolAPI*>(a); }},
        {GarbageCollector::pushStaticAutoreleaseAPI,
         [](GarbageCollector::API* a) { return !!dynamic_cast<GCStaticPoolAPI*>(a); }},
    };
    for (const auto& kind : kinds)
    {
        // Read before the push, which replaces the current policy.
        GarbageCollector::API* below = GarbageCollector::currentAPI();
        GarbageCollector::API* pushed = kind.push();
        EXPECT_TRUE(kind.isKind(pushed));
        EXPECT_EQ(pushed->previous, below);
        EXPECT_EQ(GarbageCollector::currentAPI(), pushed);
        void* block = GarbageCollector::allocate(40);
        EXPECT_TRUE(GarbageCollector::isGCPointer(block));
    }
    // The loop above leaves its five policies stacked on one another, so five pops are needed to
    // get back to base.
    for (size_t i = 0; i < sizeof kinds / sizeof kinds[0]; ++i)
        GarbageCollector::popAPI();
    EXPECT_EQ(GarbageCollector::currentAPI(), base);
}

TEST_F(GarbageCollectorTest, StatisticsPolicyCountsBySize)
{
    GarbageCollector::pushStatAPI();
    GarbageCollector::allocate(24);
    GarbageCollector::allocateAtomic(40);
    GarbageCollector::allocateStubborn(24);
    // Capturing starts just before the pop, since that is what prints the report. Plain and
    // stubborn requests share the 24 line and the atomic one counts too: 2 * 24 + 40 = 88.
    ZolTest::CapturedOutput output;
    GarbageCollector::popAPI();
    EXPECT_EQ(output.text(), "---memstats---\n24 -> 2\n40 -> 1\ntotal = 88\n");
}

TEST_F(GarbageCollectorTest, DisableCountsCalls)
{
    GarbageCollector::disable();
    GarbageCollector::disable();
    // Two disables need two enables: after the first the collector is still off, and only the
    // second turns it on.
    GarbageCollector::enable();
    EXPECT_FALSE(GarbageCollector::isEnabled());
    GarbageCollector::enable();
    EXPECT_TRUE(GarbageCollector::isEnabled());
    EXPECT_FALSE(GarbageCollector::needsCollection());
}

TEST_F(GarbageCollectorTest, InteriorPointersAreRecognised)
{
    char* block = static_cast<char*>(GarbageCollector::allocate(64));
    EXPECT_TRUE(GarbageCollector::isGCPointer(block));
    // An odd offset inside the 64 bytes shows that neither the start of the block nor an aligned
    // address is required.
    EXPECT_TRUE(GarbageCollector::isGCPointer(block + 33));
    int onStack = 0;
    EXPECT_FALSE(GarbageCollector::isGCPointer(&onStack));
    EXPECT_FALSE(GarbageCollector::isGCPointerSymbol(block + 8));
}

TEST_F(GarbageCollectorTest, SymbolsDoNotPassTheSymbolPointerTest)
{
    TestContext* context = new TestContext;
    // Its first word is the virtual table, outside the collected heap.
    EXPECT_FALSE(GarbageCollector::isGCPointerSymbol(context->intType));
    delete context;
}

// Blocks handed out by a pool may still be reachable when it is popped: they
// stay valid and are reclaimed by the collector only once unreachable.
TEST_F(GarbageCollectorTest, PoppedPoolsKeepReachableBlocks)
{
    GarbageCollector::API* (*pushes[])() = {GarbageCollector::pushAutoreleaseAPI,
                                             GarbageCollector::pushMallocAutoreleaseAPI,
                                             GarbageCollector::pushStaticAutoreleaseAPI};
    int64_t first = 0;
    for (auto push : pushes)
    {
        // The cast is unchecked, so each of the three policies must really be a GCPoolAPI. The
        // pointer is used only before the pop.
        auto* pool = static_cast<GCPoolAPI*>(push());
        Cell* list = makeList(1000, first);
        EXPECT_EQ(pool->blockCount(), 1000u);
        EXPECT_EQ(pool->byteTotal(), 1000u * sizeof(Cell));
        GarbageCollector::popAPI();
        makeList(5000, -1); // garbage that reuses freed blocks if the pool's were freed
        // After the pop only the local variable list keeps the cells reachable. The second batch
        // of garbage would overwrite whatever this collection wrongly reclaimed.
        GarbageCollector::collect();
        makeList(5000, -1);
        EXPECT_TRUE(listIntact(list, 1000, first));
        // Each round gets its own numbers, 0 to 999, then 1000 to 1999, so leftover cells of an
        // earlier list cannot pass for the current one.
        first += 1000;
    }
}

TEST_F(GarbageCollectorTest, PoolFreeGivesABlockBackOnce)
{
    auto* pool = static_cast<GCPoolAPI*>(GarbageCollector::pushAutoreleaseAPI());
    void* block = GarbageCollector::allocate(32);
    EXPECT_EQ(pool->blockCount(), 1u);
    // Freed while its pool is still current, so the pop that follows must not release the block
    // again.
    GarbageCollector::free(block);
    GarbageCollector::popAPI();
    // A block given back twice would be handed out twice: the next two blocks of its size would be one.
    void* first = GarbageCollector::allocate(32);
    void* second = GarbageCollector::allocate(32);
    ASSERT_NE(first, second);
    GarbageCollector::collect();
}

TEST_F(GarbageCollectorTest, DebugFinalizerReports)
{
    ZolTest::CapturedOutput output;
    int object = 0;
    // Called directly rather than by a collection, so a stack object will do. The expected text
    // prints the address through a stream too, to get the same pointer format.
    GarbageCollector::debugFinalizer(&object, const_cast<char*>("node"));
    std::ostringstream expected;
    expected << "DEBUG: finalizer " << static_cast<void*>(&object) << ", name = node\n";
    EXPECT_EQ(output.text(), expected.str());
}

} // namespace
