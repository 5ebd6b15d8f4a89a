#ifndef CORESERVICES_LAUNCHSERVICES_H
#define CORESERVICES_LAUNCHSERVICES_H

#include <Foundation/NSString.h>

#include <cstdint>

// Core Foundation types as the stand-in bridges them: a CFStringRef is an NSString.
using CFTypeRef = const NSObject*;
using CFStringRef = const NSString*;
using OSStatus = int32_t;
using Boolean = unsigned char;

constexpr OSStatus noErr = 0;
constexpr OSStatus kLSApplicationNotFoundErr = -10814;

// A string constant: one object per text, for the life of the program.
CFStringRef CFSTR(const char* text);
Boolean CFEqual(CFTypeRef first, CFTypeRef second);
void CFRelease(CFTypeRef object);

// The default handler of each URL scheme (StandIn/Scripting.h: "handlers/").
// Setting fails for a scheme that is not a valid scheme name.
OSStatus LSSetDefaultHandlerForURLScheme(CFStringRef scheme, CFStringRef bundleIdentifier);
// The caller releases the result; null when the scheme has no handler.
CFStringRef LSCopyDefaultHandlerForURLScheme(CFStringRef scheme);

#endif
