/*
 * Turns streamed text into a plain string at the moment the message is needed. Copying, assigning,
 * what() and both str() calls run collapseStream() first, so pending text is not missed. That
 * function works on mutable members, so even const calls can change the object.
 */
#include "ZolExc/Exception.h"

namespace ZolExc {

Exception::Exception(const Exception& other) noexcept : std::exception(other)
{
    other.collapseStream();
    m_message = other.m_message;
}

Exception& Exception::operator=(const Exception& other) noexcept
{
    if (this != &other)
    {
        other.collapseStream();
        m_message = other.m_message;
        // Text still pending here would otherwise be appended to the newly assigned message at the
        // next read.
        m_stream.reset();
    }
    return *this;
}

Exception::~Exception() noexcept = default;

void Exception::collapseStream() const
{
    if (!m_stream) return;
    m_message += m_stream->str();
    m_stream.reset();
}

const char* Exception::what() const noexcept
{
    collapseStream();
    return m_message.c_str();
}

std::string& Exception::str() noexcept
{
    collapseStream();
    return m_message;
}

const std::string& Exception::str() const noexcept
{
    collapseStream();
    return m_message;
}

std::ostream& operator<<(std::ostream& out, const Exception& e)
{
    const std::string& message = e.str();
    out << "ERROR: ";
    for (size_t i = 0; i < message.size(); ++i)
    {
        const char c = message[i];
        // "a\nb\n" prints two lines: the last break is skipped because the closing endl ends the
        // line.
        if (c != '\r' && c != '\n')
            out << c;
        else if (i + 1 < message.size())
            out << std::endl << "ERROR: ";
    }
    return out << std::endl;
}

} // namespace ZolExc
