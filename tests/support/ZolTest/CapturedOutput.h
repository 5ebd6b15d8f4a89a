#ifndef ZOL_TEST_CAPTUREDOUTPUT_H
#define ZOL_TEST_CAPTUREDOUTPUT_H

#include <cstdio>
#include <string>

namespace ZolTest
{

// While it lives, what the process writes to its standard output (or error),
// through C or C++ streams, goes to a temporary file instead; text() ends the
// capture and gives what was written. The stream comes back when it goes.
class CapturedOutput
{
  public:
    enum Stream
    {
        StandardOutput = 1,
        StandardError = 2
    };

    explicit CapturedOutput(Stream stream = StandardOutput);
    ~CapturedOutput();
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;

    // Ends the capture (on the first call) and returns everything written during it.
    const std::string& text();

  private:
    void stop();

    int m_descriptor;
    int m_saved = -1;
    std::FILE* m_file = nullptr;
    std::string m_text;
};

} // namespace ZolTest

#endif
