#include "TiffFile.h"

#include <ZolExc/Throw.h>

namespace ZolFB {
namespace Tiff {

namespace {

struct OpenOptions
{
    OpenOptions() : options(TIFFOpenOptionsAlloc())
    {
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, maxLibraryAllocation);
    }
    ~OpenOptions() { TIFFOpenOptionsFree(options); }
    TIFFOpenOptions* options;
};

} // namespace

TiffFile::TiffFile(const std::string& path, StreamingFrameBufferIO::IOType method, size_t ioSize, int ioMaxAsync,
                   const char* failure)
{
    const OpenOptions open;
    if (method == StreamingFrameBufferIO::StandardIO)
    {
        m_tif = TIFFOpenExt(path.c_str(), "r", open.options);
    }
    else
    {
        try
        {
            m_stream = std::make_unique<ZolUtil::FileStream>(path, ZolUtil::FileStream::Type(int(method) - 1), ioSize,
                                                             ioMaxAsync, true);
        }
        catch (const ZolUtil::FileStreamException&)
        {
            ZolExc::throwWith<Exception>(failure, "\"", path, "\"");
        }
        m_position = StreamHandle{static_cast<const unsigned char*>(m_stream->data()), m_stream->size()};
        m_tif = TIFFClientOpenExt(path.c_str(), "r", &m_position, streamRead, streamWrite, streamSeek, streamClose,
                                  streamSize, streamMap, streamUnmap, open.options);
    }
    if (!m_tif) ZolExc::throwWith<Exception>(failure, "\"", path, "\"");
}

TiffFile::~TiffFile()
{
    if (m_tif) TIFFClose(m_tif);
}

} // namespace Tiff
} // namespace ZolFB
