#ifndef ZOL_TEST_PIPEDSTDIN_H
#define ZOL_TEST_PIPEDSTDIN_H

#include <string>

namespace ZolTest {

// While it lives, the process's standard input is the read end of a pipe the
// test writes to; the previous standard input comes back when it goes.
class PipedStdin
{
  public:
    PipedStdin();
    ~PipedStdin();
    PipedStdin(const PipedStdin&) = delete;
    PipedStdin& operator=(const PipedStdin&) = delete;

    // Writes every byte (blocks while the pipe is full); false once closed
    // or when the reader has gone.
    bool write(const std::string& bytes);
    // Ends the input: readers see its end once they have read what was sent.
    void close();

  private:
    int m_writeEnd = -1;
    int m_savedStdin = -1;
};

// "FRAME <n>\n" followed by the n bytes: one frame of framed standard input.
std::string stdinFrame(const std::string& bytes);

} // namespace ZolTest

#endif
