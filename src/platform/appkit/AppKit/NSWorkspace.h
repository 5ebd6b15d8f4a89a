#ifndef APPKIT_NSWORKSPACE_H
#define APPKIT_NSWORKSPACE_H

#include <Foundation/NSArray.h>
#include <Foundation/NSError.h>
#include <Foundation/NSURL.h>

#include <functional>

// How an application is opened; the stand-in has no settings in it.
class NSWorkspaceOpenConfiguration : public NSObject
{
  public:
    // Autoreleased.
    static NSWorkspaceOpenConfiguration* configuration();

    const char* className() const override { return "NSWorkspaceOpenConfiguration"; }

  protected:
    NSWorkspaceOpenConfiguration() = default;
};

// The desktop's applications (StandIn/Scripting.h: "workspace-apps",
// "opened-urls"), started as bundle programs with an argument vector.
class NSWorkspace : public NSObject
{
  public:
    // Called once the application has been started (error nil) or could not
    // be (the first argument is the running application, which the stand-in
    // does not model: always nil).
    using OpenCompletion = std::function<void(NSObject* application, NSError* error)>;

    static NSWorkspace* sharedWorkspace();

    // Autoreleased: file URLs of the applications that can open the URL.
    NSArray* URLsForApplicationsToOpenURL(const NSURL* url) const;
    // Hands the URL to its scheme's default handler: recorded.
    BOOL openURL(const NSURL* url);
    // openURLs:withApplicationAtURL:configuration:completionHandler: starts
    // the bundle's program with the URLs' strings as its arguments, and calls
    // the handler before returning.
    void openURLs(const NSArray* urls, const NSURL* applicationURL, const NSWorkspaceOpenConfiguration* configuration,
                  const OpenCompletion& completionHandler);

    const char* className() const override { return "NSWorkspace"; }

  protected:
    NSWorkspace() : NSObject(Constant()) {}
};

#endif
