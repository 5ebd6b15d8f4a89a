#ifndef ZOLAPP_EVENTNODE_H
#define ZOLAPP_EVENTNODE_H

#include <ZolApp/Event.h>
#include <ZolUtil/Timer.h>

#include <string>
#include <vector>

namespace ZolApp {

// A node of the host's event graph. Events sent from a node reach the node
// itself and then, depth first, the nodes that listen to it.
class EventNode
{
  public:
    // What receiveEvent and propagateEvent answer.
    enum EventResult
    {
        EventBlocked = 0,  // stops the walk
        EventAccepted = 1, // the walk goes on; the overall answer becomes accepted
        EventPassed = 2,   // the walk goes on
        EventRejected = 3  // stops the walk
    };

    explicit EventNode(const char* name);
    // Breaks every link first, so no other node keeps a pointer to this one.
    virtual ~EventNode();
    EventNode(const EventNode&) = delete;
    EventNode& operator=(const EventNode&) = delete;

    // Makes this node a listener of `other` (no check for duplicates).
    virtual void listenTo(EventNode* other);
    // Stamps the event with the event clock (started by the first send) and
    // propagates it; answers what propagateEvent answers.
    virtual int sendEvent(const Event& event);
    virtual int receiveEvent(const Event& event);
    // Removes one link each way between this node and `other`, in all four lists.
    virtual void breakConnection(EventNode* other);
    virtual int propagateEvent(const Event& event);

    const std::string& eventNodeName() const { return m_name; }
    const std::vector<EventNode*>& listeners() const { return m_listeners; }
    const std::vector<EventNode*>& sources() const { return m_sources; }

  protected:
    // One clock per loaded library: every node of a plug-in stamps with its own.
    static ZolUtil::Timer m_timer;

  private:
    std::string m_name;
    std::vector<EventNode*> m_listeners;
    std::vector<EventNode*> m_sources;
};

} // namespace ZolApp

#endif
