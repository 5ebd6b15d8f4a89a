#ifndef FOUNDATION_NSFILEMANAGER_H
#define FOUNDATION_NSFILEMANAGER_H

#include <Foundation/NSString.h>

// The file system as the user sees it.
class NSFileManager : public NSObject
{
  public:
    static NSFileManager* defaultManager();

    // Autoreleased: the name shown for the path: its last component, an
    // application bundle without its ".app".
    NSString* displayNameAtPath(const NSString* path) const;

    const char* className() const override { return "NSFileManager"; }

  protected:
    NSFileManager() : NSObject(Constant()) {}
};

// Autoreleased: the user's home folder (HOME).
NSString* NSHomeDirectory();

#endif
