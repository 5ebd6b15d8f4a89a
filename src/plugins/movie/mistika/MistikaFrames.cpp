// Reading one frame of a Mistika movie into a frame buffer.
#include "Mistika/MovieMistika.h"

#include "MistikaFile.h"

#include <FilmScan/Read10Bit.h>
#include <ZolExc/Throw.h>
#include <ZolMovie/Exception.h>

namespace ZolMovie {

namespace {

void addHeaderAttributes(ZolFB::FrameBuffer& fb, const MistikaFileHeader& header, const std::string& file)
{
    fb.newAttribute<int>("Mistika/Version", int(header.version));
    fb.newAttribute<int>("Mistika/Frames", int(header.frames));
    fb.newAttribute<std::string>("Mistika/Packing", header.packingName());
    fb.newAttribute<float>("Mistika/Rate", float(header.rate));
    fb.newAttribute<int>("Mistika/Interlacing", int(header.interlacing));
    fb.newAttribute<std::string>("Mistika/TC", header.startText());
    fb.newAttribute<std::string>("Mistika/Tape", header.tapeName());
    fb.newAttribute<std::string>("File", file);
}

} // namespace

void MovieMistika::imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers)
{
    // Also what a reader that was never opened answers.
    if (m_header.packing != MistikaFileHeader::packingRGB10)
        ZolExc::throwWith<IOException>("Unsupported Mistika packing format: ", m_header.packing);

    buffers.resize(1);
    if (!buffers.front()) buffers.front() = new ZolFB::FrameBuffer;
    ZolFB::FrameBuffer& fb = *buffers.front();

    // Within start..end, so the frame read is the one its identifier names.
    const int frame = clampedFrame(request.frame);
    const uint64_t block = uint64_t(int64_t(frame) - m_info.start + 1);
    const size_t bytes = size_t(m_header.rawFrameBytes());
    Mistika::Block data = Mistika::readFrameBlock(m_filename, m_header.bytesPerFrame() * block, bytes, frame);

    const bool share = pixelFormat == ZolFB::RGB10_A2;
    ZolFB::Read10Bit::readPixelWords(pixelFormat, m_filename, data.get(), fb, int(m_header.width),
                                     int(m_header.height), bytes, m_header.swapped(), share, data.get());
    if (share) data.release(); // the frame buffer frees it now

    fb.setIdentifier("");
    fb.idstream() << frame << ":" << m_filename;
    addHeaderAttributes(fb, m_header, m_filename);
}

} // namespace ZolMovie
