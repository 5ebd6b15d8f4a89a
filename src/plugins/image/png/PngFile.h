#ifndef PNG_PNGFILE_H
#define PNG_PNGFILE_H

#include "PngCalls.h"

#include <ZolFB/FrameBuffer.h>

#include <string>

namespace ZolFB {
namespace PNG {

// A PNG file open for reading with its header read and the reader's
// transformations set; the structures are released and the file closed when
// it goes. Every failure throws ZolFB::IOException naming the path.
class ReadFile
{
  public:
    explicit ReadFile(const std::string& path);
    ReadFile(const ReadFile&) = delete;
    ReadFile& operator=(const ReadFile&) = delete;

    const ReadCalls& calls() const { return m_calls; }
    // What the rows hold once read: 8-bit samples for depths up to 8, 16-bit for 16.
    FrameBuffer::DataType dataType() const;
    // y pixels per metre / x pixels per metre when both are at least 1, else 1.
    float pixelAspect() const;
    // The colour and text chunks, and "PNG/ColorType", as attributes of `fb`.
    void addAttributes(FrameBuffer& fb) const;
    // Reads every row into `fb`, shaped for them (top row first).
    void readInto(FrameBuffer& fb);

  private:
    [[noreturn]] void fail() const;

    // Releases the structures and closes the file, also when the constructor throws.
    struct Owner
    {
        ReadCalls calls{};
        ~Owner();
    };

    std::string m_path;
    Owner m_owner;
    ReadCalls& m_calls = m_owner.calls;
};

} // namespace PNG
} // namespace ZolFB

#endif
