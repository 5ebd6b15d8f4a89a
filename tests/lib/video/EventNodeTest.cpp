// The event graph: propagation answers, links, destruction and time stamps.
#include <ZolApp/EventNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using ZolApp::Event;
using ZolApp::EventNode;

namespace {

// A node whose own receiveEvent answers a fixed value.
class ReceivingNode : public EventNode
{
  public:
    explicit ReceivingNode(int answer) : EventNode("receiver"), m_answer(answer) {}
    int receiveEvent(const Event&) override { return m_answer; }

  private:
    int m_answer;
};

// A listener whose whole propagation answers a fixed value, counting visits;
// `onVisit` lets it change the graph while the walk is on.
class ListenerNode : public EventNode
{
  public:
    explicit ListenerNode(int answer) : EventNode("listener"), m_answer(answer) {}
    int propagateEvent(const Event&) override
    {
        ++visits;
        if (onVisit) onVisit();
        return m_answer;
    }

    int visits = 0;
    std::function<void()> onVisit;

  private:
    int m_answer;
};

size_t count(const std::vector<EventNode*>& list, const EventNode* node)
{
    return size_t(std::count(list.begin(), list.end(), node));
}

} // namespace

TEST(EventNode, PropagationAnswers)
{
    struct Case
    {
        int own;
        std::vector<int> listeners;
        int expected;
        int visited; // listeners reached
    } cases[] = {
        {0, {1, 1}, 0, 0},    // blocked by the node itself: no listener is visited
        {2, {}, 2, 0},        // no listeners: passed
        {1, {}, 2, 0},        // its own acceptance does not count
        {3, {}, 2, 0},        // nor its own rejection
        {3, {1}, 1, 1},       // an own rejection does not stop the walk
        {2, {2, 1, 2}, 1, 3}, // one acceptance makes the answer accepted
        {2, {1, 3, 1}, 3, 2}, // a rejection stops the walk, whatever came before
        {2, {2, 0, 1}, 0, 2}, // so does a block
        {2, {7, 2}, 2, 2},    // an unknown answer lets the walk go on
    };
    for (const Case& c : cases)
    {
        ReceivingNode node(c.own);
        std::vector<std::unique_ptr<ListenerNode>> listeners;
        for (int answer : c.listeners)
        {
            listeners.push_back(std::make_unique<ListenerNode>(answer));
            listeners.back()->listenTo(&node);
        }
        EXPECT_EQ(node.propagateEvent(Event()), c.expected) << "own answer " << c.own;
        int visited = 0;
        for (const auto& l : listeners) visited += l->visits;
        EXPECT_EQ(visited, c.visited) << "own answer " << c.own;
    }
}

TEST(EventNode, ListenersChangedDuringTheWalk)
{
    // A listener added during the walk is visited in the same walk.
    {
        ReceivingNode node(2);
        ListenerNode first(2), late(1);
        first.listenTo(&node);
        first.onVisit = [&] { late.listenTo(&node); };
        EXPECT_EQ(node.propagateEvent(Event()), 1);
        EXPECT_EQ(late.visits, 1);
    }
    // One that leaves takes the last listener into its place, so the walk
    // goes on from the next slot and skips that one.
    {
        ReceivingNode node(2);
        ListenerNode a(2), b(2), c(2);
        a.listenTo(&node);
        b.listenTo(&node);
        c.listenTo(&node);
        a.onVisit = [&] { node.breakConnection(&a); };
        EXPECT_EQ(node.propagateEvent(Event()), 2);
        EXPECT_EQ(a.visits, 1);
        EXPECT_EQ(b.visits, 1);
        EXPECT_EQ(c.visits, 0);
        EXPECT_EQ(node.listeners(), (std::vector<EventNode*>{&c, &b}));
    }
}

TEST(EventNode, DuplicateLinksAreBrokenOneAtATime)
{
    EventNode source("source"), listener("listener");
    listener.listenTo(&source);
    listener.listenTo(&source);
    EXPECT_EQ(count(source.listeners(), &listener), 2u);
    EXPECT_EQ(count(listener.sources(), &source), 2u);

    listener.breakConnection(&source);
    EXPECT_EQ(count(source.listeners(), &listener), 1u);
    EXPECT_EQ(count(listener.sources(), &source), 1u);

    // Breaking from either end removes the same pair; a missing link is ignored.
    source.breakConnection(&listener);
    source.breakConnection(&listener);
    EXPECT_TRUE(source.listeners().empty());
    EXPECT_TRUE(listener.sources().empty());
}

TEST(EventNode, DestroyedNodeIsInNoList)
{
    EventNode upstream("upstream"), downstream("downstream"), other("other");
    other.listenTo(&upstream);
    {
        EventNode middle("middle");
        middle.listenTo(&upstream);
        middle.listenTo(&upstream);
        downstream.listenTo(&middle);
        middle.listenTo(&other);
        other.listenTo(&middle);
    }
    EXPECT_EQ(upstream.listeners(), (std::vector<EventNode*>{&other}));
    EXPECT_TRUE(downstream.sources().empty());
    EXPECT_TRUE(other.listeners().empty());
    EXPECT_EQ(other.sources(), (std::vector<EventNode*>{&upstream}));
}

TEST(EventNode, SendStampsWithTheEventClock)
{
    ReceivingNode node(1);
    ListenerNode listener(1);
    listener.listenTo(&node);
    const Event first;
    EXPECT_EQ(node.sendEvent(first), 1);
    EXPECT_EQ(listener.visits, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const Event second;
    node.sendEvent(second);
    EXPECT_GE(first.eventTime, 0.0);
    EXPECT_GE(second.eventTime - first.eventTime, 0.02);
}
