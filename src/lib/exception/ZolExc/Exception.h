#ifndef ZOLEXC_EXCEPTION_H
#define ZOLEXC_EXCEPTION_H

#include <exception>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

namespace ZolExc {

// The exception every plug-in throws. Text is streamed in with <<; the stream
// exists only while the text is built and is folded into the message whenever
// the message is read or the exception is copied (as a throw does), so a thrown
// exception carries a plain string.
class Exception : public std::exception
{
  public:
    explicit Exception(const char* message = "") : m_message(message ? message : "") {}
    Exception(const Exception& other) noexcept;
    Exception& operator=(const Exception& other) noexcept;
    ~Exception() noexcept override;

    // Appends pending streamed text to the message and drops the stream.
    void collapseStream() const;

    const char* what() const noexcept override;
    std::string& str() noexcept;
    const std::string& str() const noexcept;

    // The stream text is written into, created on first use.
    std::ostringstream& stream()
    {
        if (!m_stream) m_stream.reset(new std::ostringstream);
        return *m_stream;
    }

  private:
    mutable std::string m_message;
    mutable std::unique_ptr<std::ostringstream> m_stream;
};

// Prints "ERROR: " before the message and after each inner line break.
std::ostream& operator<<(std::ostream& out, const Exception& e);

template <typename T>
std::ostream& operator<<(Exception& e, const T& value)
{
    std::ostream& out = e.stream();
    out << value;
    return out;
}

} // namespace ZolExc

#endif
