#ifndef QEL_BYTESOURCE_H
#define QEL_BYTESOURCE_H

// Where a reader's bytes come from: a memory block, a stream or a gzip file.
// The binary format and random access use only these operations.

#include "GzipFile.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <memory>
#include <string>

namespace Qel {

class ByteSource
{
  public:
    ByteSource() = default;
    ByteSource(const ByteSource&) = delete;
    ByteSource& operator=(const ByteSource&) = delete;
    virtual ~ByteSource() = default;

    // Exactly `n` bytes into `buffer`; false when the source ends or fails first.
    virtual bool read(void* buffer, size_t n) = 0;
    // The next byte; false at the end.
    virtual bool get(char& c) = 0;
    // False once the source has met its end.
    virtual bool notEOF() = 0;
    // The position in the uncompressed bytes; -1 when it is unknown.
    virtual std::int64_t tell() = 0;
    virtual void seekTo(std::int64_t position) = 0;
    // Passes over `n` bytes; false when the source failed on the way.
    virtual bool skip(std::uint64_t n) = 0;
    // For a read that failed or cannot succeed: prints the source's own
    // diagnostic line, if it has one, and gives the reader's failure text.
    virtual const char* reportShortRead() = 0;
    // The reader's failure text for a failed skip (anything to print is printed).
    virtual const char* reportFailedSkip() { return reportShortRead(); }
    // The stream under the source, for the text parser; null when there is none.
    virtual std::istream* stream() { return nullptr; }

    // Upper bound of the uncompressed bytes the source holds; UINT64_MAX when unknown.
    std::uint64_t limit() const { return m_limit; }
    // Whether the source surely holds limit() bytes (a memory block, a file
    // read as it is, a stream measured to its end), rather than at most that
    // many (a compressed file) or an unknown number.
    bool holdsLimit() const { return m_holdsLimit; }

  protected:
    std::uint64_t m_limit = UINT64_MAX;
    bool m_holdsLimit = false;
};

// A block of memory the caller keeps while it is read. A caller that owns
// the block may have values read into the block itself (see read).
class MemorySource final : public ByteSource
{
  public:
    MemorySource(const void* data, size_t size);

    bool read(void* buffer, size_t n) override;
    bool get(char& c) override;
    bool notEOF() override { return m_position < m_size; }
    std::int64_t tell() override { return std::int64_t(m_position); }
    void seekTo(std::int64_t position) override;
    bool skip(std::uint64_t n) override;
    const char* reportShortRead() override { return "in memory read fail - too many bytes requested"; }

  private:
    const char* m_data;
    size_t m_size;
    size_t m_position = 0;
};

// A stream: the caller's, or one the source owns (a file, or text in memory).
class StreamSource final : public ByteSource
{
  public:
    // `name` is the file name the diagnostics print.
    StreamSource(std::istream& stream, const std::string& name);
    StreamSource(std::unique_ptr<std::istream> stream, const std::string& name);

    bool read(void* buffer, size_t n) override;
    bool get(char& c) override;
    bool notEOF() override { return !m_stream.fail() && !m_stream.bad(); }
    std::int64_t tell() override { return std::int64_t(std::streamoff(m_stream.tellg())); }
    void seekTo(std::int64_t position) override;
    bool skip(std::uint64_t n) override;
    const char* reportShortRead() override;
    const char* reportFailedSkip() override { return "stream fail"; }
    std::istream* stream() override { return &m_stream; }

    // A stream over a block of memory the caller keeps while it is read.
    static std::unique_ptr<std::istream> overMemory(const void* data, size_t size);

  private:
    void measure();

    std::unique_ptr<std::istream> m_owned;
    std::istream& m_stream;
    std::string m_name;
};

// A file read through zlib: gzip compressed, or plain (zlib reads it as it is).
class GzipSource final : public ByteSource
{
  public:
    // Null when zlib cannot open `path`.
    static std::unique_ptr<GzipSource> open(const char* path);

    bool read(void* buffer, size_t n) override;
    bool get(char& c) override;
    bool notEOF() override { return m_lastGet != -1; }
    std::int64_t tell() override { return std::int64_t(gztell(m_file.get())); }
    void seekTo(std::int64_t position) override;
    bool skip(std::uint64_t n) override;
    const char* reportShortRead() override;

  private:
    GzipSource(GzipFile file, const char* path);

    GzipFile m_file;
    bool m_direct;
    int m_lastGet = 0;
};

} // namespace Qel

#endif
