#ifndef FILMSCAN_CHECKEDOUTPUTFILE_H
#define FILMSCAN_CHECKEDOUTPUTFILE_H

#include <cstddef>
#include <cstdio>
#include <string>

namespace ZolFB {
namespace FilmScan {

// A file written in binary that either reaches the disk whole or not at all:
// every write, the final flush and the close are checked, and a file that was
// not committed (a failed write, an exception on the way) is removed when the
// object goes. Only regular files are removed, never devices or pipes.
class CheckedOutputFile
{
  public:
    // Opens (creates or truncates) `path`; `good()` tells whether that worked.
    explicit CheckedOutputFile(const std::string& path);
    ~CheckedOutputFile();
    CheckedOutputFile(const CheckedOutputFile&) = delete;
    CheckedOutputFile& operator=(const CheckedOutputFile&) = delete;

    bool good() const { return m_file && m_error == 0; }
    // Writes `count` bytes; false (and the file marked failed) when not all arrived.
    bool write(const void* data, size_t count);
    // Flushes and closes; true when every byte reached the file. The file is
    // kept only when this returns true.
    bool commit();
    // The system's text for the first failure ("" when there was none).
    std::string errorText() const;

  private:
    void discard();

    std::string m_path;
    std::FILE* m_file = nullptr;
    int m_error = 0;
    bool m_opened = false;
    bool m_committed = false;
};

} // namespace FilmScan
} // namespace ZolFB

#endif
