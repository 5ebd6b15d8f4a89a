/*
 * Opens a JPEG file through stdio or a file stream and reads its header, so that a constructed
 * Decoder is ready for the decoding steps. Both constructors keep one order: create the
 * decompressor, attach the source, read the header. check() turns a failed step into an
 * IOException with the path. The resources sit in the Owner member, so they are released even when
 * a constructor throws halfway.
 */
#include "JpegDecoder.h"

#include <FilmScan/ImageSize.h>
#include <ZolExc/Throw.h>
#include <ZolUtil/Path.h>

namespace ZolFB {
namespace JPEG {

Decoder::Owner::~Owner()
{
    // The decompressor goes before its source; the stream, a member, is released after this body.
    destroyDecompressor(calls);
    if (file) std::fclose(file);
}

Decoder::Decoder(const std::string& path, bool checkStart) : m_path(path)
{
    create();
    m_owner.file = ZolUtil::fopen(path, "rb");
    if (!m_owner.file)
        ZolExc::throwWith<IOException>(checkStart ? "JPEG: cannot open " : "Cannot open ", path,
                                       checkStart ? "" : " for reading");
    if (checkStart)
    {
        unsigned char start[3] = {0, 0, 0};
        const size_t got = std::fread(start, 1, 3, m_owner.file);
        // A start-of-image marker and the first byte of the next one; a file under three bytes is
        // refused too.
        if (got != 3 || start[0] != 0xFF || start[1] != 0xD8 || start[2] != 0xFF)
            ZolExc::throwWith<IOException>("JPEG: not a jpeg file: ", path);
        // libjpeg must see the start marker again.
        std::rewind(m_owner.file);
    }
    check(useStdioSource(m_owner.calls, m_owner.file));
    readHeader(checkStart ? "JPEG: not a jpeg file \"" : nullptr);
}

Decoder::Decoder(const std::string& path, const Stream& stream) : m_path(path)
{
    create();
    // The stream types are numbered one below the I/O methods: method 1 is type 0.
    m_owner.stream = std::make_unique<ZolUtil::FileStream>(path, ZolUtil::FileStream::Type(stream.method - 1),
                                                           stream.size, stream.maxAsync, true);
    // libjpeg reads these bytes in place, so the stream must live as long as the decompressor.
    check(useMemorySource(m_owner.calls, static_cast<const unsigned char*>(m_owner.stream->data()),
                          m_owner.stream->size()));
    readHeader(nullptr);
}

void Decoder::create() { check(createDecompressor(m_owner.calls)); }

void Decoder::readHeader(const char* refusal)
{
    int result = 0;
    check(JPEG::readHeader(m_owner.calls, result));
    // With a null `refusal` the result is not examined, but a failed step still throws.
    if (refusal && result != JPEG_HEADER_OK) ZolExc::throwWith<IOException>(refusal, m_path);
    // libjpeg accepts sides up to 65500 from a header of a few bytes; refuse
    // what no real image needs before anything is allocated for it.
    check(FilmScan::plausibleImageSize(info().image_width, info().image_height));
}

void Decoder::check(bool stepSucceeded) const
{
    if (!stepSucceeded) ZolExc::throwWith<IOException>("JPEG: failed to open jpeg file \"", m_path, "\"");
}

} // namespace JPEG
} // namespace ZolFB
