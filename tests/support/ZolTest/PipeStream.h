#ifndef ZOL_TEST_PIPESTREAM_H
#define ZOL_TEST_PIPESTREAM_H

#include <istream>
#include <streambuf>
#include <string>

namespace ZolTest {

// A stream over `bytes` that can neither tell its position nor seek, as a
// pipe: a reader cannot learn how much it holds.
class PipeStream : public std::istream
{
  public:
    explicit PipeStream(std::string bytes) : std::istream(nullptr), m_buffer(std::move(bytes)) { rdbuf(&m_buffer); }

  private:
    class Buffer : public std::streambuf
    {
      public:
        explicit Buffer(std::string bytes) : m_bytes(std::move(bytes))
        {
            setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size());
        }

      private:
        std::string m_bytes;
    };

    Buffer m_buffer;
};

} // namespace ZolTest

#endif
