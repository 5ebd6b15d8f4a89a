#ifndef QEL_BYTESINK_H
#define QEL_BYTESINK_H

// Where a writer's bytes go: a stream (the caller's, or a file the sink owns)
// or a gzip file.

#include "GzipFile.h"

#include <cstddef>
#include <memory>
#include <ostream>

namespace Qel {

class ByteSink
{
  public:
    ByteSink() = default;
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;
    virtual ~ByteSink() = default;

    // False when the bytes could not all be written.
    virtual bool write(const void* bytes, size_t n) = 0;
    // Passes buffered bytes on; false when that failed.
    virtual bool flush() = 0;
    // Ends the output; false when its last bytes could not be written.
    virtual bool close() = 0;
    // The caller's stream, which stays open for the caller.
    virtual bool borrowed() const { return false; }
};

class StreamSink final : public ByteSink
{
  public:
    explicit StreamSink(std::ostream& stream) : m_stream(&stream) {}
    explicit StreamSink(std::unique_ptr<std::ostream> stream) : m_owned(std::move(stream)), m_stream(m_owned.get()) {}

    bool write(const void* bytes, size_t n) override;
    bool flush() override { return bool(m_stream->flush()); }
    // The caller's stream is flushed; an owned one is closed.
    bool close() override;
    bool borrowed() const override { return !m_owned; }

  private:
    std::unique_ptr<std::ostream> m_owned;
    std::ostream* m_stream;
};

class GzipSink final : public ByteSink
{
  public:
    explicit GzipSink(GzipFile file) : m_file(std::move(file)) {}

    bool write(const void* bytes, size_t n) override;
    // zlib keeps its buffer until the file is closed.
    bool flush() override { return true; }
    bool close() override { return m_file.close(); }

  private:
    GzipFile m_file;
};

} // namespace Qel

#endif
