// Four interpreter threads allocate at once while collections are forced and
// allocation policies are pushed and popped; every value stays intact.
#include "LanguageFixture.h"

#include "exec/GarbageCollector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace QzTest;

namespace {

struct Cell
{
    Cell* next;
    int64_t value;
    int64_t check;
};

constexpr int listLength = 20000;
constexpr int rounds = 12;

std::atomic<int> s_collections{0};
// Held until every worker has its root, so none is idle (and handed out again) too soon.
std::atomic<bool> s_workersStarted{false};

// Builds lists through the current policy, keeps the newest on the value
// stack only, forces collections and checks every cell; the number of bad cells.
int churn(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const int64_t seed = static_cast<const DataNode&>(*node.arg(0)).data._int;
    int bad = 0;
    while (!s_workersStarted) std::this_thread::yield();
    thread.newStackFrame(1);
    for (int round = 0; round < rounds; ++round)
    {
        Cell* head = nullptr;
        for (int i = 0; i < listLength; ++i)
        {
            auto* cell = static_cast<Cell*>(GarbageCollector::allocate(sizeof(Cell)));
            cell->next = head;
            cell->value = seed * 1000000 + round * listLength + i;
            cell->check = ~cell->value;
            head = cell;
            if (i % 97 == 0) GarbageCollector::allocateAtomic(64 + size_t(i)); // garbage
        }
        thread.stackSlot(0)._Pointer = head;
        head = nullptr;
        if (round % 3 == 0)
        {
            GarbageCollector::collect();
            ++s_collections;
        }
        int i = listLength;
        for (auto* cell = static_cast<Cell*>(thread.stackSlot(0)._Pointer); cell; cell = cell->next)
        {
            --i;
            if (cell->value != seed * 1000000 + round * listLength + i || cell->check != ~cell->value) ++bad;
        }
        if (i != 0) ++bad;
    }
    return bad;
}

TEST(ConcurrentAllocation, FourThreadsKeepEveryValue)
{
    TestContext* context = new TestContext;
    TreeBuilder builder(context);
    builder.installStandardFunctions();
    Function* churnFunction = builder.native("churn", nodeFunc<int>(churn), context->intType, {context->intType});
    Process* process = new Process(context);

    // Each worker is busy once given its root, so the next request makes a new one.
    std::vector<Thread*> workers;
    for (int w = 0; w < 4; ++w)
    {
        workers.push_back(process->newProcessThread());
        workers.back()->run(builder.call(churnFunction, {builder.constant(w + 1)}), false);
    }
    s_workersStarted = true;
    ASSERT_EQ(process->processThreads.size(), 4u);

    // Meanwhile the policy stack changes under the allocating threads.
    std::atomic<bool> running{true};
    std::thread changer([&] {
        GarbageCollector::registerCurrentThread();
        GarbageCollector::API* (*pushes[])() = {GarbageCollector::pushAutoreleaseAPI,
                                                 GarbageCollector::pushMallocAutoreleaseAPI,
                                                 GarbageCollector::pushStaticAutoreleaseAPI,
                                                 GarbageCollector::pushMainHeapNoOptAPI};
        for (unsigned i = 0; running; ++i)
        {
            pushes[i % 4]();
            std::this_thread::yield();
            GarbageCollector::popAPI();
        }
    });

    // And an application thread evaluates trees on this thread.
    Thread* application = process->newApplicationThread();
    Node* sum = builder.call(builder.add, {builder.constant(20), builder.constant(22)});
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(sum->eval(*application)._int, 42);

    for (Thread* worker : workers)
    {
        worker->waitWhileRunning();
        EXPECT_FALSE(worker->uncaughtException);
        EXPECT_EQ(worker->returnValue._int, 0) << "cells lost or corrupted";
    }
    running = false;
    changer.join();
    EXPECT_GE(s_collections.load(), 4 * 4);
    delete process;
    delete context;
}

} // namespace
