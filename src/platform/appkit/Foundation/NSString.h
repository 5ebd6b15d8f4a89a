#ifndef FOUNDATION_NSSTRING_H
#define FOUNDATION_NSSTRING_H

#include <Foundation/NSObject.h>

#include <string>

enum NSComparisonResult : NSInteger
{
    NSOrderedAscending = -1,
    NSOrderedSame = 0,
    NSOrderedDescending = 1
};

// An immutable text, held as UTF-8.
class NSString : public NSObject
{
  public:
    static NSString* alloc() { return new NSString(); }
    // Nil (the object released) when `text` is null.
    NSString* initWithUTF8String(const char* text);
    // Autoreleased; nil when `text` is null.
    static NSString* stringWithUTF8String(const char* text);

    // Valid while the string lives.
    const char* UTF8String() const { return m_text.c_str(); }
    BOOL isEqualToString(const NSString* other) const { return other && other->m_text == m_text; }
    BOOL hasPrefix(const NSString* prefix) const;
    // By the bytes of the UTF-8 texts.
    NSComparisonResult compare(const NSString* other) const;

    BOOL isEqual(const NSObject* other) const override;
    const char* className() const override { return "NSString"; }

    // A string constant (a key such as NSImageEXIFData): never released.
    static NSString* constant(const char* text);

  protected:
    NSString() = default;
    NSString(Constant c, const char* text) : NSObject(c), m_text(text) {}

  private:
    std::string m_text;
};

#endif
