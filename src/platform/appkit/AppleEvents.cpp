/*
 * Plays a script of timed Apple events to the application. The script becomes a queue on first
 * use. nextEventMatchingMask waits on the StandIn clock for the entry at the front and wraps it in
 * an NSEvent, then sendEvent passes its descriptor to the shared manager, which looks up a handler
 * by class and ID. The handler has to be installed before sendEvent runs, because an event without
 * one is dropped silently.
 */
#include "AppKit/NSApplication.h"
#include "Foundation/NSAppleEventManager.h"
#include "StandIn/Scripting.h"

#include <cstdlib>
#include <deque>
#include <sstream>

namespace {

struct ScriptedEvent
{
    // On the same scale as StandIn::now(), so the two can be subtracted.
    double arrival;
    AEEventClass eventClass;
    AEEventID eventID;
    bool hasDirectObject;
    std::string directObject;
};

// Packs the first four characters, the first in the highest byte, so the result equals
// fourCharCode of the same text: "GURL" gives 0x47555 24C without the gap, and "abc" is padded
// with a space to 0x61626320.
uint32_t codeOf(const std::string& text)
{
    uint32_t code = 0;
    for (std::size_t i = 0; i < 4; ++i) code = code << 8 | (i < text.size() ? uint8_t(text[i]) : uint8_t(' '));
    return code;
}

// The events of the script not yet taken, in order of arrival.
std::deque<ScriptedEvent>& pendingEvents()
{
    static std::deque<ScriptedEvent>* events = [] {
        auto* list = new std::deque<ScriptedEvent>;
        for (const std::string& line : StandIn::readLines("events"))
        {
            std::istringstream fields(line);
            ScriptedEvent event{};
            std::string eventClass, eventID;
            // A line without a numeric time and both codes is skipped.
            if (!(fields >> event.arrival >> eventClass >> eventID)) continue;
            event.eventClass = codeOf(eventClass);
            event.eventID = codeOf(eventID);
            // Takes just one separating space, so later spaces belong to the text: "0.5 GURL GURL
            // a b" gives "a b". A line that ends after the ID has no direct object, while one with
            // a trailing space has an empty one.
            if (fields.get() == ' ')
            {
                event.hasDirectObject = true;
                std::getline(fields, event.directObject);
            }
            list->push_back(event);
        }
        return list;
    }();
    return *events;
}

NSAppleEventDescriptor* makeEvent(const ScriptedEvent& scripted)
{
    NSAppleEventDescriptor* event = NSAppleEventDescriptor::appleEventWithClass(scripted.eventClass, scripted.eventID);
    if (scripted.hasDirectObject)
    {
        NSString* text = NSString::stringWithUTF8String(scripted.directObject.c_str());
        event->setParamDescriptor(NSAppleEventDescriptor::descriptorWithString(text), keyDirectObject);
    }
    return event;
}

} // namespace

NSAppleEventDescriptor::~NSAppleEventDescriptor()
{
    if (m_string) m_string->release();
    for (auto& parameter : m_parameters) parameter.second->release();
}

NSAppleEventDescriptor* NSAppleEventDescriptor::descriptorWithString(const NSString* string)
{
    NSAppleEventDescriptor* descriptor = new NSAppleEventDescriptor();
    // The descriptor owns this copy of the text; its destructor releases it.
    descriptor->m_string = string ? NSString::alloc()->initWithUTF8String(string->UTF8String()) : nullptr;
    descriptor->autorelease();
    return descriptor;
}

NSAppleEventDescriptor* NSAppleEventDescriptor::appleEventWithClass(AEEventClass eventClass, AEEventID eventID)
{
    NSAppleEventDescriptor* descriptor = new NSAppleEventDescriptor();
    descriptor->m_class = eventClass;
    descriptor->m_id = eventID;
    descriptor->autorelease();
    return descriptor;
}

NSAppleEventDescriptor* NSAppleEventDescriptor::paramDescriptorForKeyword(AEKeyword keyword) const
{
    const auto found = m_parameters.find(keyword);
    return found == m_parameters.end() ? nil : found->second;
}

void NSAppleEventDescriptor::setParamDescriptor(NSAppleEventDescriptor* descriptor, AEKeyword keyword)
{
    if (!descriptor) return;
    // Retained before the old value is released, so setting the same descriptor again cannot
    // destroy it.
    descriptor->retain();
    NSAppleEventDescriptor*& slot = m_parameters[keyword];
    if (slot) slot->release();
    slot = descriptor;
}

NSAppleEventManager* NSAppleEventManager::sharedAppleEventManager()
{
    static NSAppleEventManager* manager = new NSAppleEventManager();
    return manager;
}

bool NSAppleEventManager::dispatchRawAppleEvent(NSAppleEventDescriptor* event)
{
    const auto found = m_handlers.find(key(event->eventClass(), event->eventID()));
    if (found == m_handlers.end()) return false;
    // Handlers get a nil reply and must not use it.
    found->second(event, nil);
    return true;
}

NSEvent::~NSEvent()
{
    if (m_appleEvent) m_appleEvent->release();
}

NSApplication* NSApplication::sharedApplication()
{
    static NSApplication* application = new NSApplication();
    return application;
}

NSEvent* NSApplication::nextEventMatchingMask(NSEventMask, const NSDate* limit, NSRunLoopMode, BOOL dequeue)
{
    std::deque<ScriptedEvent>& pending = pendingEvents();
    // Turns the limit into a time on the StandIn clock; a null limit means now. At 10 with a limit
    // 2 ahead the deadline is 12: an event due at 11.5 is returned after 1.5, one due at 12.5
    // gives nil after 2.
    const double deadline = StandIn::now() + (limit ? limit->timeIntervalSinceNow() : 0.0);
    if (pending.empty() || pending.front().arrival > deadline)
    {
        StandIn::wait(deadline - StandIn::now());
        return nil;
    }
    StandIn::wait(pending.front().arrival - StandIn::now());
    NSEvent* event = new NSEvent();
    // makeEvent returns an autoreleased descriptor; this reference belongs to the NSEvent and is
    // released in its destructor.
    event->m_appleEvent = static_cast<NSAppleEventDescriptor*>(makeEvent(pending.front())->retain());
    // Without dequeue the entry stays in front, and the next call wraps it in a new NSEvent.
    if (dequeue) pending.pop_front();
    event->autorelease();
    return event;
}

void NSApplication::sendEvent(NSEvent* event)
{
    if (event && event->appleEvent()) NSAppleEventManager::sharedAppleEventManager()->dispatchRawAppleEvent(event->appleEvent());
}
