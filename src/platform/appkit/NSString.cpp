/*
 * Wraps text whose order and prefixes are compared by its stored characters, without regard to
 * language or case.
 */
#include "Foundation/NSString.h"

NSString* NSString::initWithUTF8String(const char* text)
{
    if (!text)
    {
        // Releases the object from alloc, which is why stringWithUTF8String tests for nil before
        // it autoreleases.
        release();
        return nil;
    }
    m_text = text;
    return this;
}

NSString* NSString::stringWithUTF8String(const char* text)
{
    NSString* string = alloc()->initWithUTF8String(text);
    if (string) string->autorelease();
    return string;
}

BOOL NSString::hasPrefix(const NSString* prefix) const
{
    // A text shorter than the prefix is compared as far as it goes and differs; an empty prefix
    // matches any text.
    return prefix && m_text.compare(0, prefix->m_text.size(), prefix->m_text) == 0;
}

NSComparisonResult NSString::compare(const NSString* other) const
{
    // A nil string orders like an empty one.
    const int order = m_text.compare(other ? other->m_text : std::string());
    return order < 0 ? NSOrderedAscending : order > 0 ? NSOrderedDescending : NSOrderedSame;
}

BOOL NSString::isEqual(const NSObject* other) const
{
    const NSString* string = dynamic_cast<const NSString*>(other);
    return isEqualToString(string);
}

NSString* NSString::constant(const char* text) { return new NSString(Constant(), text); }
