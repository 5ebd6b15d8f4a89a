#ifndef QEL_GZIPFILE_H
#define QEL_GZIPFILE_H

#include <zlib.h>

namespace Qel {

// An open gzip file (read or written through zlib), closed when its owner
// lets it go. Move-only; an empty handle holds no file.
class GzipFile
{
  public:
    GzipFile() = default;
    // Opens `path` with zlib's `mode` ("rb", "wb"); empty when that fails.
    GzipFile(const char* path, const char* mode) : m_file(gzopen(path, mode)) {}
    ~GzipFile() { close(); }
    GzipFile(GzipFile&& other) noexcept;
    GzipFile& operator=(GzipFile&& other) noexcept;
    GzipFile(const GzipFile&) = delete;
    GzipFile& operator=(const GzipFile&) = delete;

    gzFile get() const { return m_file; }
    explicit operator bool() const { return m_file != nullptr; }
    // Closes the file; false when zlib reports that the last bytes could not
    // be written. True when no file is open.
    bool close();

  private:
    gzFile m_file = nullptr;
};

} // namespace Qel

#endif
