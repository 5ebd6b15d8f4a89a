/*
 * Stores the entries of an EXIF dictionary as text attributes of a frame buffer, turning numbers,
 * strings and short arrays into text through textOf.
 */
#include "NSIMAGE/ExifAttributes.h"

#include <Foundation/Foundation.h>

namespace ZolFB {
namespace NSImageBridge {

namespace {

// Other kinds of object give an empty string, so inside an array they leave only the separator.
std::string textOf(NSObject* value)
{
    if (value->isKindOfClass<NSNumber>()) return static_cast<NSNumber*>(value)->stringValue()->UTF8String();
    if (value->isKindOfClass<NSString>()) return static_cast<NSString*>(value)->UTF8String();
    return {};
}

// The first two elements joined by "." ("2.3" for 2, 3, 1); a shorter array
// gives what it has.
std::string arrayText(NSArray* array)
{
    std::string text;
    for (NSUInteger i = 0; i < array->count() && i < 2; ++i)
        text += (i ? "." : "") + textOf(array->objectAtIndex(i));
    return text;
}

} // namespace

void setExifAttributes(FrameBuffer& fb, NSDictionary* exif)
{
    NSEnumerator* keys = exif->keyEnumerator();
    while (NSObject* key = keys->nextObject())
    {
        if (!key->isKindOfClass<NSString>()) continue;
        // Copied into a std::string at once, as the UTF8String bytes last only as long as their
        // autoreleased storage.
        const std::string name = static_cast<NSString*>(key)->UTF8String();
        NSObject* value = exif->objectForKey(key);
        // Values of other kinds, such as nested dictionaries, add no attribute.
        if (value->isKindOfClass<NSNumber>() || value->isKindOfClass<NSString>())
            fb.newAttribute<std::string>(name, textOf(value));
        else if (value->isKindOfClass<NSArray>())
            fb.newAttribute<std::string>(name, arrayText(static_cast<NSArray*>(value)));
    }
}

} // namespace NSImageBridge
} // namespace ZolFB
