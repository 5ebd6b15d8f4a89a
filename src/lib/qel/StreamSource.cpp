#include "ByteSource.h"

#include <cstdio>
#include <cstring>
#include <streambuf>

namespace Qel {

namespace {

// An input stream over a memory block, holding the buffer it reads through.
class MemoryStream : public std::istream
{
  public:
    MemoryStream(const void* data, size_t size) : std::istream(nullptr), m_buffer(data, size) { rdbuf(&m_buffer); }

  private:
    class Buffer : public std::streambuf
    {
      public:
        Buffer(const void* data, size_t size)
        {
            char* begin = const_cast<char*>(static_cast<const char*>(data));
            setg(begin, begin, begin + size);
        }
    };

    Buffer m_buffer;
};

} // namespace

StreamSource::StreamSource(std::istream& stream, const std::string& name) : m_stream(stream), m_name(name)
{
    measure();
}

StreamSource::StreamSource(std::unique_ptr<std::istream> stream, const std::string& name)
    : m_owned(std::move(stream)), m_stream(*m_owned), m_name(name)
{
    measure();
}

std::unique_ptr<std::istream> StreamSource::overMemory(const void* data, size_t size)
{
    return std::make_unique<MemoryStream>(data, size);
}

// The limit is where the stream ends, when it can seek there and back.
void StreamSource::measure()
{
    const std::istream::pos_type start = m_stream.tellg();
    if (start != std::istream::pos_type(-1) && m_stream.seekg(0, std::ios::end))
    {
        const std::istream::pos_type end = m_stream.tellg();
        if (end != std::istream::pos_type(-1))
        {
            m_limit = std::uint64_t(std::streamoff(end));
            m_holdsLimit = true;
        }
        m_stream.seekg(start);
    }
    m_stream.clear();
}

bool StreamSource::read(void* buffer, size_t n)
{
    m_stream.read(static_cast<char*>(buffer), std::streamsize(n));
    if (!m_stream.fail() && !m_stream.bad()) return true;
    std::memset(buffer, 0, n);
    return false;
}

bool StreamSource::get(char& c)
{
    const int got = m_stream.get();
    if (got == std::char_traits<char>::eof()) return false;
    c = char(got);
    return true;
}

void StreamSource::seekTo(std::int64_t position)
{
    m_stream.clear();
    m_stream.seekg(position);
}

bool StreamSource::skip(std::uint64_t n) { return bool(m_stream.seekg(std::streamoff(n), std::ios::cur)); }

const char* StreamSource::reportShortRead()
{
    std::fprintf(stderr, "ERROR: Qel::Reader: Failed to read qel file: '%s': \n", m_name.c_str());
    return "stream fail";
}

} // namespace Qel
