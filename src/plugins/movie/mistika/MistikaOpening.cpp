// Opening a Mistika movie: the header read and checked, the movie described.
#include "Mistika/MovieMistika.h"

#include "MistikaFile.h"
#include "StartFrame.h"

#include <FilmScan/ImageSize.h>
#include <ZolExc/Throw.h>
#include <ZolFB/ColorSpace.h>
#include <ZolMovie/Exception.h>

#include <climits>
#include <cmath>

namespace ZolMovie {

namespace {

// Headers this reader unpacks, and whose frames it can address: every check
// but the start frame's. Each failure names the file.
void checkHeader(const MistikaFileHeader& header, const std::string& path)
{
    if (header.packing != MistikaFileHeader::packingRGB10)
        ZolExc::throwWith<IOException>("Unsupported Mistika packing format: ", header.packingName(), " (",
                                       header.packing, ")");
    if (header.frames == 0) ZolExc::throwWith<IOException>("Found no Mistika frames in: ", path);
    if (header.alignment == 0) ZolExc::throwWith<IOException>("Mistika block alignment is 0 in: ", path);
    if (!ZolFB::FilmScan::plausibleImageSize(header.width, header.height))
        ZolExc::throwWith<IOException>("Mistika frame size ", header.width, " x ", header.height,
                                       " is out of range in: ", path);
    // The header takes the first block: in a smaller one the first frame's
    // pixels would be the header's bytes.
    if (header.bytesPerFrame() < MistikaFileHeader::size)
        ZolExc::throwWith<IOException>("Mistika frames of ", header.bytesPerFrame(),
                                       " bytes are smaller than the header in: ", path);
    // Frame n lies after n + 1 blocks (the header takes the first): the last
    // frame's end must be a file offset.
    const uint64_t block = header.bytesPerFrame();
    uint64_t end = 0;
    if (__builtin_mul_overflow(block, uint64_t(header.frames) + 1, &end) || end > uint64_t(INT64_MAX))
        ZolExc::throwWith<IOException>("Mistika frames of ", block, " bytes lie beyond any file in: ", path);
    // The description keeps the rate as a float.
    if (!std::isfinite(float(header.rate)))
        ZolExc::throwWith<IOException>("Mistika frame rate ", header.rate, " is out of range in: ", path);
}

} // namespace

void MovieMistika::preloadOpen(const std::string& path, const ReadRequest& request)
{
    m_filename = path;
    m_request = request;

    // The reader keeps its header and description until the new ones pass every check.
    MistikaFileHeader header;
    Mistika::readHeaderBytes(path, header);
    if (!header.decode()) ZolExc::throwWith<IOException>("Not a Mistika movie: ", path);
    checkHeader(header, path);
    const int start = Mistika::startFrame(header.startText(), header.rate, path);
    const int64_t end = int64_t(start) + int64_t(header.frames) - 1;
    if (end > INT_MAX)
        ZolExc::throwWith<IOException>("Mistika frames ", start, " to ", end, " are out of range in: ", path);

    MovieInfo info;
    info.start = start;
    info.end = int(end);
    info.inc = 1;
    info.fps = float(header.rate);
    info.width = int(header.width);
    info.height = int(header.height);
    info.uncropWidth = info.width;
    info.uncropHeight = info.height;
    info.uncropX = 0;
    info.uncropY = 0;
    info.video = true;
    info.audio = false;
    info.audioSampleRate = 0.0;
    info.audioChannels.clear();
    info.pixelAspect = 1.0f;
    info.numChannels = 3;
    info.orientation = ZolFB::FrameBuffer::TOPLEFT;
    info.proxy.setTransferFunction(ZolFB::ColorSpace::CineonLog());

    m_header = header;
    m_info = info;
}

} // namespace ZolMovie
