/*
 * Loads a whole file, a byte range or one frame of standard input into memory during construction.
 * Both constructors go through readFile(), which checks the type, chooses the source and collects
 * the bytes in a local ByteBuffer. Only a complete read reaches m_data and m_size; after a throw
 * no stream exists and its destructor does not run. From then on m_owns decides whether the
 * destructor frees the memory, and releaseData() clears it.
 */
#include "ZolUtil/FileStream.h"

#include "ByteBuffer.h"
#include "StdinFrameReader.h"

#include <ZolExc/Throw.h>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace ZolUtil {

namespace {

const std::size_t defaultChunkSize = 1 << 20;

// Closes the descriptor at the end of the scope, also when a read throws. It may hold the -1 of a
// failed open(), for which close() merely fails.
class FileDescriptor
{
  public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() { ::close(m_fd); }
    int get() const { return m_fd; }

  private:
    int m_fd;
};

// Reads exactly `count` bytes at `offset`.
void readAt(int fd, unsigned char* out, std::size_t count, off_t offset, const std::string& path,
            std::size_t expected)
{
    std::size_t done = 0;
    while (done < count)
    {
        // pread may return fewer bytes than asked for, so each round continues at `done`. It takes
        // its own offset and leaves the descriptor's position alone.
        const ssize_t n = ::pread(fd, out + done, count - done, offset + static_cast<off_t>(done));
        if (n < 0)
        {
            if (errno == EINTR) continue;
            ZolExc::throwWith<FileStreamException>("FileStream: cannot read \"", path, "\": ", std::strerror(errno));
        }
        // The range was checked against the file size, so an early end means that the file shrank
        // meanwhile. `expected` is the length of the whole request, not of this piece.
        if (n == 0)
        {
            ZolExc::throwWith<FileStreamException>("FileStream: \"", path, "\" ended before its ", expected,
                                                   " bytes were read");
        }
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

FileStream::FileStream(const std::string& path, Type type, std::size_t chunkSize, int maxAsync,
                       bool sequential)
    : m_path(path)
{
    readFile(0, 0, true, type, chunkSize, maxAsync, sequential);
}

FileStream::FileStream(const std::string& path, std::size_t offset, std::size_t length, Type type,
                       std::size_t chunkSize, int maxAsync, bool sequential)
    : m_path(path)
{
    readFile(offset, length, false, type, chunkSize, maxAsync, sequential);
}

FileStream::~FileStream()
{
    if (m_owns) std::free(m_data);
}

void* FileStream::releaseData()
{
    // Only the ownership changes, so a second call returns the same pointer.
    m_owns = false;
    return m_data;
}

void FileStream::readFile(std::size_t offset, std::size_t length, bool wholeFile, Type type,
                          std::size_t chunkSize, int maxAsync, bool sequential)
{
    // A cast can put any integer into the enum, so the value is checked before anything is opened.
    if (type != Buffered && type != Chunked && type != Unbuffered)
    {
        ZolExc::throwWith<FileStreamException>("FileStream: unknown stream type ", static_cast<int>(type), " for \"",
                                               m_path, "\"");
    }
    // Declared outside the try block because its contents are handed over after it.
    ByteBuffer buffer;
    try
    {
        if (m_path == "-")
        {
            if (!wholeFile)
                throw FileStreamException("FileStream: a byte range cannot be read from standard input");
            readStdinFrame(buffer);
        }
        else
        {
            const FileDescriptor file(::open(m_path.c_str(), O_RDONLY | O_CLOEXEC));
            if (file.get() < 0)
                ZolExc::throwWith<FileStreamException>("FileStream: cannot open \"", m_path,
                                                       "\": ", std::strerror(errno));
            struct stat info;
            if (::fstat(file.get(), &info) != 0)
                ZolExc::throwWith<FileStreamException>("FileStream: cannot open \"", m_path,
                                                       "\": ", std::strerror(errno));
            // st_size gives the number of readable bytes only for regular files, and the range
            // check and the loop rely on it.
            if (!S_ISREG(info.st_mode))
            {
                ZolExc::throwWith<FileStreamException>("FileStream: \"", m_path, "\" is not a regular file");
            }
            const std::size_t fileSize = static_cast<std::size_t>(info.st_size);
            // The range check subtracts because offset + length could wrap around. With a 100-byte
            // file, offset 90 and length 20 fail, as 20 > 10. Testing the offset first keeps the
            // subtraction from going below zero.
            if (wholeFile)
                length = fileSize;
            else if (offset > fileSize || length > fileSize - offset)
            {
                ZolExc::throwWith<FileStreamException>("FileStream: ", length, " bytes at offset ", offset,
                                                       " lie beyond the end of \"", m_path, "\" (", fileSize,
                                                       " bytes)");
            }

            buffer.reserve(length);
            const int fd = file.get();
            if (sequential) ::posix_fadvise(fd, offset, length, POSIX_FADV_SEQUENTIAL);
            // A chunkSize of 0 falls back to the default of 1048576 bytes; a piece of 0 would
            // never advance the loop.
            const std::size_t piece = type == Buffered ? std::max<std::size_t>(length, 1)
                                                       : (chunkSize ? chunkSize : defaultChunkSize);
            const off_t readAhead = static_cast<off_t>(piece) * std::max(maxAsync, 1);
            // The last piece may be short: 2.5 MiB in pieces of 1 MiB is read as 1, 1 and 0.5 MiB.
            for (std::size_t done = 0; done < length;)
            {
                const std::size_t count = std::min(piece, length - done);
                const off_t at = static_cast<off_t>(offset + done);
                // Asked for before the blocking read, so that the system can fetch the following
                // pieces meanwhile. The advice is only a hint, so its result is ignored.
                if (type == Chunked) ::posix_fadvise(fd, at + count, readAhead, POSIX_FADV_WILLNEED);
                readAt(fd, buffer.data() + done, count, at, m_path, length);
                // The pages can go only after their bytes have been copied out.
                if (type == Unbuffered) ::posix_fadvise(fd, at, count, POSIX_FADV_DONTNEED);
                done += count;
            }
            buffer.setSize(length);
        }
    }
    catch (const std::bad_alloc&)
    {
        // Callers thus see running out of memory as the same exception type as other read
        // failures, for standard input too.
        ZolExc::throwWith<FileStreamException>("FileStream: not enough memory to read \"", m_path, "\"");
    }
    m_size = buffer.size();
    m_data = buffer.release();
}

} // namespace ZolUtil
