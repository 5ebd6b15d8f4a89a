#include "Foundation/NSError.h"
#include "Foundation/NSURL.h"

namespace {

// The part before the first colon must start with a letter and go on with letters, digits, '+',
// '-' or '.': "mailto:x" passes, ":x", "1a:x" and "a b:x" do not.
bool hasScheme(const std::string& text)
{
    const std::size_t colon = text.find(':');
    if (colon == 0 || colon == std::string::npos) return false;
    for (std::size_t i = 0; i < colon; ++i)
    {
        const char c = text[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!(letter || (i > 0 && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.')))) return false;
    }
    return true;
}

NSString* autoreleased(const std::string& text) { return NSString::stringWithUTF8String(text.c_str()); }

} // namespace

NSURL* NSURL::URLWithString(const NSString* string)
{
    if (!string || !hasScheme(string->UTF8String())) return nil;
    NSURL* url = new NSURL();
    url->m_text = string->UTF8String();
    url->autorelease();
    return url;
}

NSURL* NSURL::fileURLWithPath(const NSString* path)
{
    if (!path || !*path->UTF8String()) return nil;
    NSURL* url = new NSURL();
    url->m_text = path->UTF8String();
    url->m_isFile = true;
    url->autorelease();
    return url;
}

NSString* NSURL::absoluteString() const { return autoreleased(m_isFile ? "file://" + m_text : m_text); }

NSString* NSURL::path() const { return m_isFile ? autoreleased(m_text) : nil; }

BOOL NSURL::isEqual(const NSObject* other) const
{
    const NSURL* url = dynamic_cast<const NSURL*>(other);
    // The texts must match exactly, so "/a" and "/a/" are different URLs.
    return url && url->m_isFile == m_isFile && url->m_text == m_text;
}

NSError* NSError::errorWithDescription(const char* domain, NSInteger code, const std::string& description)
{
    NSError* error = new NSError();
    error->m_domain = domain;
    error->m_code = code;
    error->m_description = description;
    error->autorelease();
    return error;
}

NSString* NSError::domain() const { return autoreleased(m_domain); }

NSString* NSError::localizedDescription() const { return autoreleased(m_description); }
