#ifndef FOUNDATION_NSURL_H
#define FOUNDATION_NSURL_H

#include <Foundation/NSString.h>

#include <string>

// A URL: a string with a scheme ("xqlink://a/b"), or a file URL of a path.
class NSURL : public NSObject
{
  public:
    // Autoreleased; nil for nil, an empty string or one without a scheme
    // (letters, digits, '+', '-', '.' after a letter, then ':').
    static NSURL* URLWithString(const NSString* string);
    // Autoreleased; nil for nil or an empty path.
    static NSURL* fileURLWithPath(const NSString* path);

    // Autoreleased: the URL as a string ("file://" and the path for file URLs).
    NSString* absoluteString() const;
    // Autoreleased: the path of a file URL, nil otherwise.
    NSString* path() const;
    BOOL isFileURL() const { return m_isFile; }

    BOOL isEqual(const NSObject* other) const override;
    const char* className() const override { return "NSURL"; }

  protected:
    NSURL() = default;

  private:
    std::string m_text; // the string, or the path of a file URL
    bool m_isFile = false;
};

#endif
