// XQLinkLauncher: registers itself as the handler of xqlink URLs, forwards a
// URL given on the command line to the scheme's handler, and hands a URL the
// desktop sends it to an installed player. The exit status is always 0.
#include "XQLinkURL.h"
#include "XQLinkURLHandler.h"

#include <AppKit/NSApplication.h>
#include <AppKit/NSWorkspace.h>
#include <CoreServices/LaunchServices.h>
#include <Foundation/NSAutoreleasePool.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSLog.h>
#include <Foundation/NSRunLoop.h>

namespace {

const double eventWindowSeconds = 2.0;
const double eventWaitSeconds = 0.1;

NSString* text(const char* value) { return NSString::stringWithUTF8String(value); }

void runAlert(const char* message, const char* information)
{
    NSAlert* alert = NSAlert::alloc()->init();
    alert->setMessageText(text(message));
    alert->setInformativeText(text(information));
    alert->addButtonWithTitle(text("OK"));
    alert->runModal();
    alert->release();
}

void registerAsDefaultHandler()
{
    const NSBundle* mainBundle = NSBundle::mainBundle();
    NSString* identifier = mainBundle ? mainBundle->bundleIdentifier() : nil;
    if (identifier) LSSetDefaultHandlerForURLScheme(CFSTR("xqlink"), identifier);
    CFStringRef handler = LSCopyDefaultHandlerForURLScheme(CFSTR("xqlink"));
    if (handler && !CFEqual(handler, identifier))
        runAlert("XQLinkLauncher is not the default handler for xqlink URLs.",
                 "Please set XQLinkLauncher as the default handler to ensure correct behavior.");
    if (handler) CFRelease(handler);
}

// The first argument of the scheme, handed to Launch Services; false when there is none.
bool forwardCommandLineURL(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
    {
        NSString* argument = text(argv[i]);
        if (!argument->hasPrefix(text(xqlinkPrefix))) continue;
        NSLog("Forwarding xqlink URL from command line to LaunchServices: %@", printable(argument));
        if (NSURL* url = wellFormedURL(argument))
            NSWorkspace::sharedWorkspace()->openURL(url);
        else
            NSLog("Invalid xqlink URL from command line: %@", printable(argument));
        return true;
    }
    return false;
}

// Dispatches events for up to two seconds, or until a URL has been handled.
void pumpEvents(const XQLinkURLHandler* handler)
{
    NSApplication* application = NSApplication::sharedApplication();
    const NSDate* deadline = NSDate::dateWithTimeIntervalSinceNow(eventWindowSeconds);
    while (deadline->timeIntervalSinceNow() > 0 && !handler->hasProcessedURL())
    {
        NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
        NSEvent* event = application->nextEventMatchingMask(
            NSEventMaskAny, NSDate::dateWithTimeIntervalSinceNow(eventWaitSeconds), NSDefaultRunLoopMode, YES);
        if (event) application->sendEvent(event);
        NSRunLoop::currentRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(eventWaitSeconds));
        pool->drain();
    }
}

} // namespace

int main(int argc, char** argv)
{
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    XQLinkURLHandler* handler = XQLinkURLHandler::alloc()->init();
    NSAppleEventManager::sharedAppleEventManager()->setEventHandler(handler, &XQLinkURLHandler::handleGetURLEvent,
                                                                   kInternetEventClass, kAEGetURL);
    registerAsDefaultHandler();
    if (!forwardCommandLineURL(argc, argv))
    {
        NSLog("XQLinkLauncher registered and ready to handle xqlink:// URLs");
        pumpEvents(handler);
        if (handler->hasProcessedURL())
            NSLog("xqlink:// URL processed successfully - exiting silently");
        else
        {
            NSLog("Manual launch detected - showing registration complete dialog");
            runAlert("XQLinkLauncher Registration Complete",
                     "XQLinkLauncher is now registered to handle xqlink:// URLs. Future xqlink:// links will "
                     "automatically open with your choice of XQ application.");
        }
    }
    handler->release();
    pool->drain();
    return 0;
}
