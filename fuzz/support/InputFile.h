#ifndef ZOL_FUZZ_INPUTFILE_H
#define ZOL_FUZZ_INPUTFILE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace ZolFuzz {

// The file a reader opens by path: a file in memory, rewritten with each
// input, whose path ("/proc/self/fd/N") opens it like any other file.
class InputFile
{
  public:
    InputFile();
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    const std::string& path() const { return m_path; }
    // The file now holds exactly these bytes.
    void assign(const uint8_t* data, size_t size);

  private:
    int m_fd = -1;
    std::string m_path;
};

} // namespace ZolFuzz

#endif
