#ifndef JPEG_JPEGDECODER_H
#define JPEG_JPEGDECODER_H

#include "JpegCalls.h"

#include <ZolFB/FrameBuffer.h>
#include <ZolUtil/FileStream.h>

#include <memory>
#include <string>

namespace ZolFB {
namespace JPEG {

// A decompressor over one file with its header read. The file is read through
// stdio, or whole through the host's file stream when `stream` is given; the
// decompressor is destroyed and the file closed when the object goes.
class Decoder
{
  public:
    struct Stream
    {
        int method; // the I/O method, not 0
        size_t size;
        int maxAsync;
    };

    // Through stdio; `checkStart` refuses a file that does not begin with FF D8 FF first.
    Decoder(const std::string& path, bool checkStart);
    Decoder(const std::string& path, const Stream& stream);

    jpeg_decompress_struct& info() { return m_owner.calls.info; }
    const jpeg_decompress_struct& info() const { return m_owner.calls.info; }
    DecodeCalls& calls() { return m_owner.calls; }
    const std::string& path() const { return m_path; }

    // Throws the failure of a library step when `stepSucceeded` is false.
    void check(bool stepSucceeded) const;

  private:
    struct Owner
    {
        DecodeCalls calls{};
        std::FILE* file = nullptr;
        std::unique_ptr<ZolUtil::FileStream> stream;
        ~Owner();
    };

    void create();
    // Reads the header; `refusal` (when given) starts the message for a file
    // without an image. A size no frame buffer may take is refused.
    void readHeader(const char* refusal);

    std::string m_path;
    Owner m_owner;
};

// The attributes the file's markers and the decompressor give.
void addAttributes(const jpeg_decompress_struct& info, FrameBuffer& fb);

} // namespace JPEG
} // namespace ZolFB

#endif
