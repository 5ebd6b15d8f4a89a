/*
 * Keeps a stack of open pools for each thread. Initialising a pool pushes it, autoreleased objects
 * go to the top one, and destroying a pool releases its objects and pops it. A separate atomic
 * counter covers the open pools of all threads.
 */
#include "Foundation/NSAutoreleasePool.h"

#include "StandIn/ObjectCensus.h"

#include <algorithm>
#include <atomic>
#include <iostream>

namespace {

thread_local std::vector<NSAutoreleasePool*> threadPools;
std::atomic<int> openPoolCount{0};

} // namespace

NSAutoreleasePool* NSAutoreleasePool::init()
{
    threadPools.push_back(this);
    m_open = true;
    ++openPoolCount;
    return this;
}

NSAutoreleasePool::~NSAutoreleasePool()
{
    // A pool that was never initialised is on no stack and was not counted.
    if (!m_open) return;
    const auto position = std::find(threadPools.begin(), threadPools.end(), this);
    if (position == threadPools.end())
    {
        std::cerr << "ERROR: an autorelease pool was released on a thread other than its own" << std::endl;
        return;
    }
    // Pools opened after this one close with it, innermost first.
    while (threadPools.back() != this) threadPools.back()->release();
    releaseObjects();
    // Popped only after the objects are gone, so whatever their destructors autorelease still
    // lands in this pool and is released with it.
    threadPools.pop_back();
    --openPoolCount;
}

void NSAutoreleasePool::releaseObjects()
{
    // Releasing may autorelease more objects into this pool.
    while (!m_objects.empty())
    {
        // Swapped out first, because a release may append to m_objects, which would invalidate the
        // iterators of the loop below.
        std::vector<NSObject*> objects;
        objects.swap(m_objects);
        for (NSObject* object : objects) object->release();
    }
}

void NSAutoreleasePool::addObject(NSObject* object)
{
    if (threadPools.empty())
    {
        std::cerr << "WARNING: a " << object->className() << " was autoreleased with no pool in place and stays alive"
                  << std::endl;
        return;
    }
    threadPools.back()->m_objects.push_back(object);
}

namespace StandIn {

int openPools() { return openPoolCount; }

} // namespace StandIn
