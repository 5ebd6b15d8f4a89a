#ifndef FOUNDATION_NSEXCEPTION_H
#define FOUNDATION_NSEXCEPTION_H

#include <exception>
#include <string>

// What the platform raises on a misuse such as an index past the end: thrown
// as a C++ exception, with the exception's name and reason.
class NSException : public std::exception
{
  public:
    NSException(std::string name, std::string reason) : m_name(std::move(name)), m_reason(std::move(reason)) {}

    const std::string& name() const { return m_name; }
    const std::string& reason() const { return m_reason; }
    const char* what() const noexcept override { return m_reason.c_str(); }

  private:
    std::string m_name;
    std::string m_reason;
};

inline const char* const NSRangeException = "NSRangeException";
inline const char* const NSInvalidArgumentException = "NSInvalidArgumentException";

#endif
