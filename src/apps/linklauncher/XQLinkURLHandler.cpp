/*
 * Receives URL events, looks for applications that can open the URL and hands it to one of them.
 * An event stores its URL in latestXQLinkURL; while an alert is open only the alert's text is
 * updated, otherwise processXQLinkURL gathers candidates from mdfind and NSWorkspace and then
 * reports none, opens the single one or asks. The final step reads latestXQLinkURL again, so a URL
 * that arrives during the dialog is the one opened. NSWorkspace gets a URL only after
 * wellFormedURL has accepted it.
 */
#include "XQLinkURLHandler.h"

#include "XQLinkURL.h"

#include <AppKit/NSWorkspace.h>
#include <Foundation/NSBundle.h>
#include <Foundation/NSException.h>
#include <Foundation/NSFileManager.h>
#include <Foundation/NSLog.h>
#include <Foundation/NSTask.h>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

NSString* text(const std::string& value) { return NSString::stringWithUTF8String(value.c_str()); }

NSString* displayName(const NSURL* application)
{
    return NSFileManager::defaultManager()->displayNameAtPath(application->path());
}

NSString* bundleIdentifier(const NSURL* application)
{
    const NSBundle* bundle = NSBundle::bundleWithURL(application);
    return bundle ? bundle->bundleIdentifier() : nil;
}

// The bundle identifier may be nil, which printable passes on to the log as nil.
void logApplication(const NSURL* application)
{
    NSLog("  App: %@ | Bundle ID: %@ | Path: %@", printable(displayName(application)),
          printable(bundleIdentifier(application)), printable(application->path()));
}

// The pop-up title of a candidate: its name and its path, the home folder as "~".
std::string chooserTitle(const NSURL* application)
{
    const std::string name = displayName(application)->UTF8String();
    const std::string path = application->path()->UTF8String();
    const std::string home = NSHomeDirectory()->UTF8String();
    // Only paths under /Users are candidates for the short form. With the home folder /Users/me,
    // /Users/me/Apps/X.app is shown as "~/Apps/X.app", while /Applications/X.app stays whole.
    if (path.rfind("/Applications/", 0) == 0 || path.rfind("/Users/", 0) != 0) return name + " - " + path;
    if (path.rfind(home, 0) == 0) return name + " - ~" + path.substr(home.size());
    return name + " - " + path;
}

// Releases an object when the scope ends, however it ends.
class Releasing
{
  public:
    // Takes over the caller's reference without retaining, so the object must not be null and must
    // not be released elsewhere for that reference. Copying is deleted because a copy would
    // release it twice.
    explicit Releasing(NSObject* object) : m_object(object) {}
    ~Releasing() { m_object->release(); }
    Releasing(const Releasing&) = delete;
    Releasing& operator=(const Releasing&) = delete;

  private:
    NSObject* m_object;
};

} // namespace

// latestXQLinkURL must be null before the first setLatestURL, which releases any earlier value. A
// null currentAlert means that no dialog is open.
XQLinkURLHandler* XQLinkURLHandler::init()
{
    urlProcessed = NO;
    currentAlert = nullptr;
    latestXQLinkURL = nullptr;
    return this;
}

XQLinkURLHandler::~XQLinkURLHandler()
{
    if (latestXQLinkURL) latestXQLinkURL->release();
}

// Stores a copy that this object owns and the destructor releases. The copy is made before the old
// string goes, so passing the stored string itself works too. `url` must not be null.
void XQLinkURLHandler::setLatestURL(const NSString* url)
{
    NSString* copy = NSString::alloc()->initWithUTF8String(url->UTF8String());
    if (latestXQLinkURL) latestXQLinkURL->release();
    latestXQLinkURL = copy;
}

void XQLinkURLHandler::handleGetURLEvent(NSAppleEventDescriptor* event, NSAppleEventDescriptor*)
{
    NSLog("*** XQLinkLauncher Apple Event handler called! ***");
    try
    {
        const NSAppleEventDescriptor* directObject = event->paramDescriptorForKeyword(keyDirectObject);
        if (!directObject)
        {
            NSLog("XQLinkLauncher: No direct object found in Apple Event");
            return;
        }
        const NSString* url = directObject->stringValue();
        if (!url || !url->hasPrefix(text(xqlinkPrefix)))
        {
            NSLog("XQLinkLauncher received invalid or non-xqlink URL: %@", printable(url));
            return;
        }
        NSLog("XQLinkLauncher received URL: %@", printable(url));
        setLatestURL(url);
        // currentAlert is set while runAlert waits in runModal. An event that comes in then
        // changes the text and brings the window forward instead of starting a second search and
        // dialog; the list of candidates stays as it was.
        if (currentAlert)
        {
            currentAlert->setInformativeText(text(std::string("Opening: ") + url->UTF8String()));
            currentAlert->window()->makeKeyAndOrderFront(nil);
        }
        else
            processXQLinkURL(url);
        // Also reached when the user cancelled or no application was found. A rejected event or an
        // NSException leaves the flag unchanged.
        urlProcessed = YES;
    }
    catch (const NSException& e)
    {
        NSLog("XQLinkLauncher Apple Event handling error: %@", printable(text(e.name() + ": " + e.reason())));
    }
}

// An NSException ends only this search: it is logged and the applications collected so far are
// returned, so processXQLinkURL can go on to the workspace search.
NSMutableArray* XQLinkURLHandler::findXQAppsUsingMDFind()
{
    NSMutableArray* applications = NSMutableArray::array();
    try
    {
        NSTask* task = NSTask::alloc()->init();
        // Declared right after the allocation, so the task is released even when launch throws.
        const Releasing releaseTask(task);
        task->setLaunchPath(text("/usr/bin/mdfind"));
        NSMutableArray* arguments = NSMutableArray::array();
        arguments->addObject(text(std::string("kMDItemCFBundleIdentifier == '") + XQ_PLAYER_BUNDLE_ID + "'"));
        task->setArguments(arguments);
        NSPipe* pipe = NSPipe::pipe();
        task->setStandardOutput(pipe);
        task->launch();
        task->waitUntilExit();
        const NSData* data = pipe->fileHandleForReading()->readDataToEndOfFile();
        // Built with the length, since the bytes of an NSData carry no terminating zero.
        const std::string output(static_cast<const char*>(data->bytes()), data->length());
        for (std::size_t start = 0; start < output.size();)
        {
            std::size_t end = output.find('\n', start);
            // The last line may lack a newline. For "a\nb" the lines are 0 to 1 and 2 to 3; start
            // then becomes 4, past the size of 3, and the loop ends.
            if (end == std::string::npos) end = output.size();
            const std::string line = output.substr(start, end - start);
            start = end + 1;
            if (line.empty()) continue;
            if (NSURL* application = NSURL::fileURLWithPath(text(line)))
            {
                applications->addObject(application);
                logApplication(application);
            }
        }
        NSLog("Found %lu XQ apps using mdfind", applications->count());
    }
    catch (const NSException& e)
    {
        NSLog("mdfind failed: %@", printable(text(e.reason())));
    }
    return applications;
}

NSMutableArray* XQLinkURLHandler::findXQAppsUsingWorkspace(const NSString* urlString)
{
    NSMutableArray* applications = NSMutableArray::array();
    const NSURL* url = wellFormedURL(urlString);
    // A URL that is nil or not well formed gives no offers, so the result is an empty array and
    // NSWorkspace is not asked.
    const NSArray* offered = url ? NSWorkspace::sharedWorkspace()->URLsForApplicationsToOpenURL(url) : nil;
    for (NSUInteger i = 0; offered && i < offered->count(); ++i)
    {
        NSURL* application = static_cast<NSURL*>(offered->objectAtIndex(i));
        const NSString* name = displayName(application);
        const NSString* identifier = bundleIdentifier(application);
        // The launcher handles this scheme itself, so opening the URL with it would send the URL
        // straight back here. A match on either the name or the identifier is enough, as the
        // identifier can be nil.
        if (std::string(name->UTF8String()).find("XQLinkLauncher") != std::string::npos ||
            (identifier && std::string(identifier->UTF8String()) == XQLINK_LAUNCHER_BUNDLE_ID))
        {
            NSLog("  Skipping XQLinkLauncher: %@ | Bundle ID: %@", printable(name), printable(identifier));
            continue;
        }
        applications->addObject(application);
        logApplication(application);
    }
    NSLog("Found %lu valid xqlink handlers using URLsForApplicationsToOpenURL (excluding XQLinkLauncher)",
          applications->count());
    return applications;
}

// Both dialogs go through here so that handleGetURLEvent can find the open one. currentAlert only
// borrows the alert: the caller's Releasing frees it after this method has returned and the
// pointer is null again.
NSModalResponse XQLinkURLHandler::runAlert(NSAlert* alert)
{
    currentAlert = alert;
    const NSModalResponse response = alert->runModal();
    currentAlert = nullptr;
    return response;
}

void XQLinkURLHandler::openLatestURLWithApplication(NSURL* application)
{
    // Checked here as well, because the stored text may have changed since the workspace search
    // checked it.
    NSURL* url = wellFormedURL(latestXQLinkURL);
    if (!url)
    {
        NSLog("Invalid xqlink URL: %@", printable(latestXQLinkURL));
        return;
    }
    NSMutableArray* urls = NSMutableArray::array();
    urls->addObject(url);
    // The URL as it is now: a later event may replace latestXQLinkURL.
    const std::string opened = latestXQLinkURL->UTF8String();
    // The completion handler can run after this method has returned, so it captures plain strings
    // by value and not the Foundation objects.
    const std::string applicationPath = application->path()->UTF8String();
    NSWorkspace::sharedWorkspace()->openURLs(
        urls, application, NSWorkspaceOpenConfiguration::configuration(), [opened, applicationPath](NSObject*, NSError* error) {
            if (error)
            {
                NSLog("Failed to launch app: %@", printable(text(applicationPath)));
                NSLog("Error: %@", printable(error->localizedDescription()));
            }
            else
                NSLog("Successfully opened URL: %@ with app: %@", printable(text(opened)), printable(text(applicationPath)));
        });
}

// With a null `u` the URL stored earlier is used; one must then exist, because the chooser text
// reads it.
void XQLinkURLHandler::processXQLinkURL(const NSString* u)
{
    if (u) setLatestURL(u);
    NSLog("Discovering XQ applications using multiple methods...");

    NSMutableArray* candidates = NSMutableArray::array();
    std::set<std::string> seenPaths;
    // Both searches finish before the loop starts, with the mdfind results first. insert reports
    // false for a path already seen, so A and B from mdfind with B and C from the workspace give
    // A, B, C.
    for (const NSArray* found : {static_cast<NSArray*>(findXQAppsUsingMDFind()),
                                 static_cast<NSArray*>(findXQAppsUsingWorkspace(latestXQLinkURL))})
        for (NSUInteger i = 0; i < found->count(); ++i)
        {
            NSURL* application = static_cast<NSURL*>(found->objectAtIndex(i));
            if (seenPaths.insert(application->path()->UTF8String()).second) candidates->addObject(application);
        }
    NSLog("Total unique XQ applications found: %lu", candidates->count());

    if (candidates->count() == 0)
    {
        NSAlert* alert = NSAlert::alloc()->init();
        const Releasing releaseAlert(alert);
        alert->setMessageText(text("No XQ Applications Found"));
        alert->setInformativeText(text("Could not find any installed XQ applications to open the xqlink URL."));
        alert->addButtonWithTitle(text("OK"));
        runAlert(alert);
        return;
    }
    if (candidates->count() == 1)
    {
        NSURL* application = static_cast<NSURL*>(candidates->objectAtIndex(0));
        NSLog("Only one XQ application found, launching directly: %@", printable(displayName(application)));
        openLatestURLWithApplication(application);
        return;
    }

    NSAlert* alert = NSAlert::alloc()->init();
    const Releasing releaseAlert(alert);
    alert->setMessageText(text("Choose XQ Application"));
    alert->setInformativeText(text(std::string("Opening: ") + latestXQLinkURL->UTF8String()));
    alert->addButtonWithTitle(text("Open"));
    alert->addButtonWithTitle(text("Cancel"));

    // Holds borrowed pointers; the candidates array keeps the URLs alive. Sorting by path makes
    // the order in the pop-up independent of which search found an application.
    std::vector<NSURL*> sorted;
    for (NSUInteger i = 0; i < candidates->count(); ++i) sorted.push_back(static_cast<NSURL*>(candidates->objectAtIndex(i)));
    std::stable_sort(sorted.begin(), sorted.end(), [](const NSURL* a, const NSURL* b) {
        return a->path()->compare(b->path()) == NSOrderedAscending;
    });
    NSPopUpButton* popup = NSPopUpButton::alloc()->initWithFrame(NSMakeRect(0, 0, 400, 24), NO);
    // Keeps the pop-up alive until this method returns, as its selection is read after the dialog
    // has closed.
    const Releasing releasePopup(popup);
    for (NSURL* application : sorted)
    {
        popup->addItemWithTitle(text(chooserTitle(application)));
        // The URL travels with its menu item, so the choice is read back without parsing the
        // title. The path in each title tells apart copies with the same name.
        popup->lastItem()->setRepresentedObject(application);
    }
    alert->setAccessoryView(popup);
    // "Open" was added first and so gives NSAlertFirstButtonReturn; swapping the two buttons would
    // swap their meaning. On any other response nothing is opened, and the stored URL stays.
    if (runAlert(alert) != NSAlertFirstButtonReturn) return;
    NSURL* chosen = static_cast<NSURL*>(popup->selectedItem()->representedObject());
    openLatestURLWithApplication(chosen);
}
