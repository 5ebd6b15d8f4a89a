/*
 * Dates are seconds on the clock of StandIn::now, not calendar time. Running the loop just waits
 * until its date and handles no events; a null or past date returns at once.
 */
#include "Foundation/NSRunLoop.h"

#include "StandIn/Scripting.h"

NSDate* NSDate::date() { return dateWithTimeIntervalSinceNow(0.0); }

NSDate* NSDate::dateWithTimeIntervalSinceNow(NSTimeInterval seconds)
{
    NSDate* date = new NSDate();
    date->m_seconds = StandIn::now() + seconds;
    date->autorelease();
    return date;
}

NSTimeInterval NSDate::timeIntervalSinceNow() const { return m_seconds - StandIn::now(); }

NSRunLoop* NSRunLoop::currentRunLoop()
{
    thread_local NSRunLoop* loop = new NSRunLoop();
    return loop;
}

void NSRunLoop::runUntilDate(const NSDate* limit)
{
    if (limit) StandIn::wait(limit->timeIntervalSinceNow());
}
