/*
 * Answers a host's questions about a raw code-stream file and reads its pixels. Both getImageInfo
 * and readImage hand a lambda to withFile, which opens the file, runs the lambda on it and turns
 * errors into host exceptions. getImageInfo reads only the main header and refuses what it cannot
 * describe; readImage passes the file and the caller's buffer on to decodeHTJ2K. No state is kept
 * between calls, so each opens the file afresh.
 */
#include "IOhtj2k.h"

#include "CodeStreamHeader.h"
#include "SampleDepth.h"

#include <HTJ2K/DecodeHTJ2K.h>
#include <ZolExc/Throw.h>
#include <ZolUtil/Path.h>

#include <cstdio>
#include <stdexcept>

namespace ZolFB {

using namespace HTJ2K;

namespace {

// Opens `path` with OpenJPH's file input; a file that cannot be opened is the
// host's IOException rather than OpenJPH's error.
void openFile(ojph::j2c_infile& file, const std::string& path)
{
    // The probe is closed again before OpenJPH opens the same path itself.
    std::FILE* probe = ZolUtil::fopen(path, "rb");
    if (!probe) ZolExc::throwWith<IOException>("HTJ2K: cannot open ", path);
    std::fclose(probe);
    file.open(path.c_str());
}

// Runs `work` on the opened file (closed on every way out); OpenJPH's errors
// become IOExceptions, and every IOException names the file.
template <typename Work>
void withFile(const std::string& path, Work work)
{
    ojph::j2c_infile file;
    // Opening stays outside the try block: its IOException already names the path, and the first
    // handler would append it a second time.
    openFile(file, path);
    try
    {
        work(file);
    }
    catch (IOException& e)
    {
        e.str() += " " + path;
        throw;
    }
    catch (const ZolExc::Exception&)
    {
        // Other host exceptions, such as an UnsupportedException, keep their type and text; only
        // what is left reaches the runtime_error handler and becomes an IOException.
        throw;
    }
    catch (const std::runtime_error& error)
    {
        ZolExc::throwWith<IOException>("HTJ2K: cannot read ", path, ": ", error.what());
    }
}

} // namespace

IOhtj2k::IOhtj2k(IOType ioMethod, size_t ioSize, int ioMaxAsync)
    : StreamingFrameBufferIO("IOhtj2k", "m7", ioMethod, ioSize, ioMaxAsync)
{
    addType("j2c", "J2C Image", ImageRead, StringPairVector());
}

std::string IOhtj2k::about() const { return "HTJ2K (OpenJPH)"; }

void IOhtj2k::getImageInfo(const std::string& path, FBInfo& info) const
{
    withFile(path, [&](ojph::j2c_infile& file) {
        const CodeStreamHeader header = readCodeStreamHeader(file);
        if (header.isSigned) ZolExc::throwWith<UnsupportedException>("HTJ2K: unsupported signed jpeg2000 file ", path);
        if (header.nonLinear) ZolExc::throwWith<UnsupportedException>("HTJ2K: unsupported notlinear transform ", path);
        checkComponentSizes(header, path);
        const SampleDepth depth = sampleDepth(header.bitDepth);
        if (!depth.listed) ZolExc::throwWith<UnsupportedException>("HTJ2K: unsupported bitdepth ", path);
        // Filled in only after every check above has passed, so a refused file leaves info as the
        // caller gave it.
        info.numChannels = int(header.components);
        info.width = int(header.width);
        info.height = int(header.height);
        info.pixelAspect = 1.0f;
        info.orientation = FrameBuffer::NATURAL;
        info.dataType = frameBufferType(depth);
    });
}

void IOhtj2k::readImage(FrameBuffer& fb, const std::string& path, const ReadRequest&) const
{
    withFile(path, [&](ojph::j2c_infile& file) { decodeHTJ2K(&file, &fb); });
}

} // namespace ZolFB
