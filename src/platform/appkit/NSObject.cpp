/*
 * Counts references and records each counted object in one locked set from construction to
 * destruction, which liveObjects tallies by class. release destroys the object at zero, while
 * autorelease hands it to the pool. Constants stay out of the counting, the pool and the set.
 */
#include "Foundation/NSObject.h"

#include "Foundation/NSAutoreleasePool.h"
#include "StandIn/ObjectCensus.h"

#include <mutex>
#include <unordered_set>

namespace {

struct Census
{
    std::mutex mutex;
    std::unordered_set<const NSObject*> live;
};

// Never destroyed: objects may be released while the program ends.
Census& census()
{
    static Census* c = new Census();
    return *c;
}

} // namespace

NSObject::NSObject()
{
    Census& c = census();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.live.insert(this);
}

NSObject::NSObject(Constant) : m_constant(true) {}

NSObject::~NSObject()
{
    if (m_constant) return;
    Census& c = census();
    std::lock_guard<std::mutex> lock(c.mutex);
    c.live.erase(this);
}

NSObject* NSObject::retain()
{
    if (!m_constant) ++m_retainCount;
    return this;
}

void NSObject::release()
{
    // The object may be gone after this line, so nothing here or in a caller without its own
    // reference may touch it.
    if (!m_constant && --m_retainCount == 0) delete this;
}

NSObject* NSObject::autorelease()
{
    if (!m_constant) NSAutoreleasePool::addObject(this);
    return this;
}

namespace StandIn {

std::map<std::string, int> liveObjects()
{
    Census& c = census();
    std::lock_guard<std::mutex> lock(c.mutex);
    std::map<std::string, int> counts;
    for (const NSObject* object : c.live) ++counts[object->className()];
    return counts;
}

} // namespace StandIn
