#ifndef XQ_OUTPUTFILE_H
#define XQ_OUTPUTFILE_H

#include <QString>

namespace Xq {

// A file being written from an archive: a new temporary file beside its
// destination, which takes the destination's place only when `commit` is
// called. A symbolic link at the destination is replaced, never written
// through; an uncommitted file is removed when the object goes.
class OutputFile
{
  public:
    explicit OutputFile(const QString& destination);
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    OutputFile(OutputFile&& other) noexcept;

    bool isOpen() const { return m_fd >= 0; }
    const QString& destination() const { return m_destination; }
    bool write(const char* data, size_t size);
    // Closes the file; false when its data may not all be on disk.
    bool close();
    // Moves the closed file to its destination.
    bool commit();

  private:
    QString m_destination;
    std::string m_temporary;
    int m_fd = -1;
    bool m_committed = false;
};

} // namespace Xq

#endif
