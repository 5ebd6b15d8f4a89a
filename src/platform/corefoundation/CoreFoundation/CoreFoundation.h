#ifndef COREFOUNDATION_COREFOUNDATION_H
#define COREFOUNDATION_COREFOUNDATION_H

#include <cstdint>

// The CoreFoundation calls a plug-in needs to load a framework and exchange
// strings and interface identifiers with it. Objects are reference counted:
// every Create or Copy call hands over one reference for CFRelease.

typedef const void* CFTypeRef;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFURL* CFURLRef;
typedef struct __CFBundle* CFBundleRef;
typedef const struct __CFUUID* CFUUIDRef;
typedef const struct __CFAllocator* CFAllocatorRef;

typedef long CFIndex;
typedef unsigned char Boolean;
typedef uint32_t CFStringEncoding;
typedef CFIndex CFURLPathStyle;

extern const CFAllocatorRef kCFAllocatorDefault;

enum : CFStringEncoding
{
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingUTF8 = 0x08000100
};

enum : CFURLPathStyle
{
    kCFURLPOSIXPathStyle = 0
};

struct CFUUIDBytes
{
    uint8_t byte0, byte1, byte2, byte3, byte4, byte5, byte6, byte7;
    uint8_t byte8, byte9, byte10, byte11, byte12, byte13, byte14, byte15;
};

extern "C" {

CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);

CFStringRef CFStringCreateWithCString(CFAllocatorRef allocator, const char* text, CFStringEncoding encoding);
// Copies the text and its terminator into buffer; false, with nothing
// promised about buffer, when they do not fit in size bytes.
Boolean CFStringGetCString(CFStringRef string, char* buffer, CFIndex size, CFStringEncoding encoding);
CFIndex CFStringGetLength(CFStringRef string);

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef path, CFURLPathStyle style,
                                       Boolean isDirectory);

// Null when no bundle folder is at the URL.
CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
// Loads the bundle's library (the file named after the bundle, inside it) on
// first use; null when it or the symbol is missing.
void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);

CFUUIDRef CFUUIDGetConstantUUIDWithBytes(CFAllocatorRef allocator, uint8_t byte0, uint8_t byte1, uint8_t byte2,
                                         uint8_t byte3, uint8_t byte4, uint8_t byte5, uint8_t byte6,
                                         uint8_t byte7, uint8_t byte8, uint8_t byte9, uint8_t byte10,
                                         uint8_t byte11, uint8_t byte12, uint8_t byte13, uint8_t byte14,
                                         uint8_t byte15);
CFUUIDBytes CFUUIDGetUUIDBytes(CFUUIDRef uuid);

} // extern "C"

#endif
