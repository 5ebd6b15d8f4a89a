/*
 * Makes a URL object that simply copies the path string's text.
 */
#include "CFString.h"
#include "CFURL.h"

CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef path, CFURLPathStyle, Boolean)
{
    return path ? new __CFURL(path->text) : nullptr;
}
