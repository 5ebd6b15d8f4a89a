#include "ZolApp/EventNode.h"

#include <algorithm>

namespace ZolApp {

namespace {

// Drops the first entry equal to `node` by moving the last entry into its place.
void removeOne(std::vector<EventNode*>& list, EventNode* node)
{
    const auto found = std::find(list.begin(), list.end(), node);
    if (found == list.end()) return;
    *found = list.back();
    list.pop_back();
}

} // namespace

ZolUtil::Timer EventNode::m_timer(false);

EventNode::EventNode(const char* name) : m_name(name ? name : "")
{
}

EventNode::~EventNode()
{
    while (!m_listeners.empty()) breakConnection(m_listeners.front());
    while (!m_sources.empty()) breakConnection(m_sources.front());
}

void EventNode::listenTo(EventNode* other)
{
    other->m_listeners.push_back(this);
    m_sources.push_back(other);
}

int EventNode::sendEvent(const Event& event)
{
    if (!m_timer.isRunning()) m_timer.start();
    event.eventTime = m_timer.elapsed();
    return propagateEvent(event);
}

int EventNode::receiveEvent(const Event&)
{
    return EventPassed;
}

void EventNode::breakConnection(EventNode* other)
{
    removeOne(other->m_sources, this);
    removeOne(other->m_listeners, this);
    removeOne(m_listeners, other);
    removeOne(m_sources, other);
}

int EventNode::propagateEvent(const Event& event)
{
    if (receiveEvent(event) == EventBlocked) return EventBlocked;
    int result = EventPassed;
    // By index, with the size read again each time: a listener may change the list.
    for (size_t i = 0; i < m_listeners.size(); ++i)
    {
        const int answer = m_listeners[i]->propagateEvent(event);
        if (answer == EventAccepted) result = EventAccepted;
        else if (answer == EventBlocked || answer == EventRejected) return answer;
    }
    return result;
}

} // namespace ZolApp
