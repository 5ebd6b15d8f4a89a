/*
 * Moves images between Radiance files and float frame buffers, leaving header and pixel coding to
 * the codec functions. Reading parses the header, checks that enough bytes follow, shapes the
 * buffer and decodes into it. Writing first brings the image into the one layout the encoder is
 * given, then writes header and pixels to an output that is committed last. Failures of these
 * steps are reported as IOException with the path.
 */
#include "IOrgbe.h"

#include "RGBECodec.h"

#include <FilmScan/CheckedOutputFile.h>
#include <FilmScan/FileBytes.h>
#include <ZolExc/Throw.h>
#include <ZolFB/ColorSpace.h>
#include <ZolFB/Operations.h>
#include <ZolUtil/Path.h>

#include <cstdio>
#include <memory>

namespace ZolFB {

using namespace RGBE;

namespace {

using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

// The buffer to write: `fb` itself or a copy of it as 3 float channels, top
// row first, left to right. Copies made here are kept in `owned`.
const FrameBuffer* writableBuffer(const FrameBuffer& fb, std::unique_ptr<FrameBuffer>& owned)
{
    const FrameBuffer* current = &fb;
    // Makes a newly created buffer the current one. A step that hands back its input changes
    // nothing; otherwise reset frees the previous copy, which is no longer needed once the new one
    // has been made from it.
    auto keep = [&](const FrameBuffer* made) {
        if (made == current) return;
        owned.reset(const_cast<FrameBuffer*>(made));
        current = made;
    };
    if (current->numPlanes() > 1) keep(mergePlanes(current));
    if (current->numChannels() != 3) keep(channelMap(current, {"R", "G", "B"}));
    const FrameBuffer::Orientation orientation = fb.orientation();
    const bool mirrored = orientation == FrameBuffer::TOPRIGHT || orientation == FrameBuffer::BOTTOMRIGHT;
    const bool bottomUp = orientation == FrameBuffer::NATURAL || orientation == FrameBuffer::BOTTOMRIGHT;
    // flop and flip work in place and the caller's buffer is const, so a copy is made unless an
    // earlier step already did. This also guarantees that owned is not null below.
    if ((mirrored || bottomUp) && current == &fb) keep(fb.copy());
    if (mirrored) flop(owned.get());
    // A BOTTOMRIGHT image passes through both steps, a TOPRIGHT one only through flop and a
    // NATURAL one only through flip.
    if (bottomUp) flip(owned.get());
    if (current->dataType() != FrameBuffer::FLOAT) keep(copyConvert(current, FrameBuffer::FLOAT));
    return current;
}

} // namespace

IOrgbe::IOrgbe() : FrameBufferIO("", "mz")
{
    addType("rgbe", "Radiance HDR RGB + Exponent Image", 0x1000C);
    addType("hdr", "Radiance HDR RGB + Exponent Image", 0x1000C);
}

std::string IOrgbe::about() const { return "RGBE (Radiance)"; }

void IOrgbe::getImageInfo(const std::string& path, FBInfo& info) const
{
    const File file(ZolUtil::fopen(path, "r"), std::fclose);
    int width = 0, height = 0;
    // The null test comes first so that readHeader is never given a file that failed to open.
    if (!file || readHeader(file.get(), width, height, true) != 0)
        ZolExc::throwWith<IOException>("RGBE I/O: can't get info about ", path);
    info.width = width;
    info.height = height;
    info.numChannels = 3;
    info.dataType = FrameBuffer::FLOAT;
    info.orientation = FrameBuffer::TOPLEFT;
}

void IOrgbe::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    const File file(ZolUtil::fopen(path, "rb"), std::fclose);
    if (!file) ZolExc::throwWith<IOException>("RGBE I/O: can't get info about ", path);
    int width = 0, height = 0;
    if (readHeader(file.get(), width, height, false) != 0)
        ZolExc::throwWith<IOException>("RGBE I/O: can't get info about ", path);
    // A file too short for its image would fail while reading; it is refused
    // before the image is allocated.
    const int64_t held = FilmScan::bytesLeftIn(file.get());
    // Counted after the header was read, so only the bytes left for pixels are compared. A
    // negative count skips the check, and testing for it first keeps the unsigned cast from
    // turning it into a huge size.
    if (held >= 0 && uint64_t(held) < leastPixelBytes(width, height))
    {
        rgbeError(ReadError, nullptr, false);
        ZolExc::throwWith<IOException>("RGBE I/O: can't get pixel data for ", path);
    }
    fb.restructure(width, height, 0, 3, FrameBuffer::FLOAT, nullptr, nullptr, FrameBuffer::TOPLEFT);
    // Created only after the header has been parsed, because it reads ahead in blocks: from here
    // on the file's own position no longer matches the decoder's.
    ByteSource in(file.get());
    if (readPixelsRLE(in, fb.pixels<float>(), width, height) != 0)
        ZolExc::throwWith<IOException>("RGBE I/O: can't get pixel data for ", path);
    fb.setPrimaryColorSpace(ColorSpace::Rec709());
    fb.setTransferFunction(ColorSpace::Linear());
}

void IOrgbe::writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest&) const
{
    // Must outlive image, which may point to the copy held here; it stays null when fb can be
    // written as it is.
    std::unique_ptr<FrameBuffer> owned;
    const FrameBuffer* image = writableBuffer(fb, owned);
    FilmScan::CheckedOutputFile out(path);
    if (!out.good()) ZolExc::throwWith<IOException>("RGBE I/O: can't write ", path);
    // The order matters: the chain stops at the first failure, so commit is reached only when both
    // header and pixels were written.
    if (writeHeader(out, image->width(), image->height()) != 0 || writePixelsRLE(out, *image) != 0 || !out.commit())
        ZolExc::throwWith<IOException>("RGBE I/O: can't write ", path);
}

} // namespace ZolFB
