#ifndef ZOLUTIL_FILESTREAM_H
#define ZOLUTIL_FILESTREAM_H

#include <ZolExc/Exception.h>

#include <cstddef>
#include <string>

namespace ZolUtil {

// Failure to read a file stream; the message names the path and the cause.
class FileStreamException : public ZolExc::Exception
{
  public:
    explicit FileStreamException(const char* message = "") : ZolExc::Exception(message) {}
};

// The bytes of a whole file, or of a byte range of it, read into memory when
// the stream is constructed. The data stays valid (and is freed) until the
// stream goes, unless the caller takes it over with releaseData().
//
// The path "-" reads the next frame of standard input instead of a file. A
// frame is either a header line "FRAME <n>\n" (n: the frame's byte count in
// decimal) followed by exactly n bytes, or, when the input does not start with
// that header, everything up to the end of the input (a single image piped in
// as it is). Each "-" stream takes one frame, so a sequence of images can be
// sent as header, image, header, image, ...
// A read of standard input that must not wait for ever is put under a
// StdinReadCancel (ZolUtil/StdinReadCancel.h).
// Whether standard input has ended: nothing is left to read and nothing more
// can arrive (a pipe whose writers have all closed it, a file read to its end).
// A stream still open but silent has not ended.
bool standardInputEnded();

class FileStream
{
  public:
    enum Type
    {
        Buffered = 0,   // one read of the whole range
        Chunked = 1,    // pieces of chunkSize bytes, the system reading maxAsync pieces ahead
        Unbuffered = 2  // pieces of chunkSize bytes, each dropped from the system's cache once read
    };

    // The whole file. `sequential` tells the system that the file is read
    // from start to end.
    FileStream(const std::string& path, Type type, std::size_t chunkSize, int maxAsync,
               bool sequential = true);
    // `length` bytes from `offset`; a range beyond the end of the file throws.
    FileStream(const std::string& path, std::size_t offset, std::size_t length, Type type,
               std::size_t chunkSize, int maxAsync, bool sequential = true);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Never null (also for 0 bytes); aligned to 64 bytes.
    void* data() const { return m_data; }
    std::size_t size() const { return m_size; }
    const std::string& path() const { return m_path; }

    // Hands the data to the caller, who frees it with std::free; data() and
    // size() keep their values, and the stream no longer frees the data.
    void* releaseData();
    bool ownsData() const { return m_owns; }

  private:
    void readFile(std::size_t offset, std::size_t length, bool wholeFile, Type type,
                  std::size_t chunkSize, int maxAsync, bool sequential);

    std::string m_path;
    void* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_owns = true;
};

} // namespace ZolUtil

#endif
