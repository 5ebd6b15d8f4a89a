/*
 * Plays the workspace with files of the scripted folder and by starting programs directly. The
 * applications on offer are read from one file and opened URLs are appended to another. openURLs
 * finds the bundle's program and spawns it with the URLs as arguments, then calls the completion
 * handler before it returns.
 */
#include "AppKit/NSWorkspace.h"

#include "Foundation/NSBundle.h"
#include "StandIn/Scripting.h"

#include <cstring>
#include <spawn.h>
#include <string>
#include <vector>

extern char** environ;

NSWorkspaceOpenConfiguration* NSWorkspaceOpenConfiguration::configuration()
{
    NSWorkspaceOpenConfiguration* made = new NSWorkspaceOpenConfiguration();
    made->autorelease();
    return made;
}

NSWorkspace* NSWorkspace::sharedWorkspace()
{
    static NSWorkspace* workspace = new NSWorkspace();
    return workspace;
}

NSArray* NSWorkspace::URLsForApplicationsToOpenURL(const NSURL*) const
{
    // The URL asked about plays no part: the list is read anew at each call and keeps the file's
    // order.
    NSMutableArray* applications = NSMutableArray::array();
    for (const std::string& path : StandIn::readLines("workspace-apps"))
        if (NSURL* url = NSURL::fileURLWithPath(NSString::stringWithUTF8String(path.c_str())))
            applications->addObject(url);
    return applications;
}

BOOL NSWorkspace::openURL(const NSURL* url)
{
    if (!url) return NO;
    StandIn::appendLine("opened-urls", url->absoluteString()->UTF8String());
    return YES;
}

void NSWorkspace::openURLs(const NSArray* urls, const NSURL* applicationURL, const NSWorkspaceOpenConfiguration*,
                           const OpenCompletion& completionHandler)
{
    // The bundle and its path are autoreleased, so they need no release here. A null or non-file
    // URL gives no bundle and ends in the error below.
    const NSBundle* bundle = NSBundle::bundleWithURL(applicationURL);
    const NSString* program = bundle ? bundle->executablePath() : nil;
    NSError* error = nil;
    if (!program)
    {
        error = NSError::errorWithDescription("NSCocoaErrorDomain", 260,
                                              "The application could not be found or has no program.");
    }
    else
    {
        std::vector<std::string> arguments{program->UTF8String()};
        // Without a list the program starts with no URLs; elements that are not URLs are passed
        // over.
        for (NSUInteger i = 0; urls && i < urls->count(); ++i)
            if (const NSURL* url = dynamic_cast<const NSURL*>(urls->objectAtIndex(i)))
                arguments.push_back(url->absoluteString()->UTF8String());
        // Filled only once `arguments` has stopped growing, because growth could move the strings
        // and leave these pointers stale. Two URLs give four entries: program, both URLs and the
        // closing null.
        std::vector<char*> argv;
        for (std::string& argument : arguments) argv.push_back(&argument[0]);
        argv.push_back(nullptr);
        pid_t pid = -1;
        // The returned error number becomes the error's code. Success means the program was
        // started; its exit is not awaited.
        if (const int failed = ::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ))
            error = NSError::errorWithDescription("NSPOSIXErrorDomain", failed,
                                                  std::string("The application could not be launched: ") +
                                                      std::strerror(failed));
    }
    // The handler gets nil for the application in either case, so only the error tells success
    // from failure.
    if (completionHandler) completionHandler(nil, error);
}
