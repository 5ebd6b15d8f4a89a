#ifndef XQLINKLAUNCHER_XQLINKURLHANDLER_H
#define XQLINKLAUNCHER_XQLINKURLHANDLER_H

#include <AppKit/NSAlert.h>
#include <Foundation/NSAppleEventManager.h>
#include <Foundation/NSArray.h>
#include <Foundation/NSString.h>
#include <Foundation/NSURL.h>

// Receives the xqlink URLs the desktop sends as Apple events, finds the
// installed players and opens the URL with the only one or the one the user
// picks. A second URL that arrives while an alert is open retargets it.
class XQLinkURLHandler : public NSObject
{
  public:
    static XQLinkURLHandler* alloc() { return new XQLinkURLHandler(); }
    XQLinkURLHandler* init();

    BOOL hasProcessedURL() const { return urlProcessed; }

    // The 'GURL'/'GURL' event handler.
    void handleGetURLEvent(NSAppleEventDescriptor* event, NSAppleEventDescriptor* replyEvent);

    // Autoreleased lists of application bundle URLs.
    NSMutableArray* findXQAppsUsingMDFind();
    NSMutableArray* findXQAppsUsingWorkspace(const NSString* urlString);

    void processXQLinkURL(const NSString* url);

    const char* className() const override { return "XQLinkURLHandler"; }

  protected:
    XQLinkURLHandler() = default;
    ~XQLinkURLHandler() override;

  private:
    void setLatestURL(const NSString* url);
    // Opens latestXQLinkURL with the application, or logs why it cannot.
    void openLatestURLWithApplication(NSURL* application);
    NSModalResponse runAlert(NSAlert* alert);

    BOOL urlProcessed = NO;
    NSAlert* currentAlert = nullptr;
    NSString* latestXQLinkURL = nullptr;
};

#endif
