#ifndef FOUNDATION_NSERROR_H
#define FOUNDATION_NSERROR_H

#include <Foundation/NSString.h>

#include <string>

// A failure a service reports: a domain, a code and a text for the user.
class NSError : public NSObject
{
  public:
    // The stand-in's own maker. Autoreleased.
    static NSError* errorWithDescription(const char* domain, NSInteger code, const std::string& description);

    NSInteger code() const { return m_code; }
    // Autoreleased.
    NSString* domain() const;
    NSString* localizedDescription() const;

    const char* className() const override { return "NSError"; }

  protected:
    NSError() = default;

  private:
    std::string m_domain;
    NSInteger m_code = 0;
    std::string m_description;
};

#endif
