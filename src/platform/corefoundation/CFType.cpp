/*
 * Counts references through const handles; the release that takes the count from 1 to 0 deletes
 * the object.
 */
#include "CFType.h"

const CFAllocatorRef kCFAllocatorDefault = nullptr;

// Every object begins with its __CFType part.
CFTypeRef CFRetain(CFTypeRef object)
{
    if (object) ++static_cast<const __CFType*>(object)->references;
    return object;
}

void CFRelease(CFTypeRef object)
{
    const auto* type = static_cast<const __CFType*>(object);
    if (type && --type->references == 0) delete type;
}
