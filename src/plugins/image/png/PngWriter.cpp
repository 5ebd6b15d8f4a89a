#include "PNG/IOpng.h"

#include "PngCalls.h"

#include <FilmScan/CheckedOutputFile.h>
#include <FilmScan/WorkingBuffer.h>
#include <ZolExc/Throw.h>
#include <ZolFB/Operations.h>

#include <vector>

namespace ZolFB {

namespace {

// libpng's output: a failed write ends the library call.
void writeBytes(png_structp png, png_bytep data, size_t count)
{
    if (!static_cast<FilmScan::CheckedOutputFile*>(png_get_io_ptr(png))->write(data, count)) png_error(png, "write failed");
}

// Releases the write structures when it goes.
struct WriteGuard
{
    PNG::WriteCalls calls{};
    ~WriteGuard() { PNG::destroyWrite(calls); }
};

int colorTypeFor(int channels)
{
    switch (channels)
    {
    case 2: return PNG_COLOR_TYPE_GRAY_ALPHA;
    case 3: return PNG_COLOR_TYPE_RGB;
    case 4: return PNG_COLOR_TYPE_RGB_ALPHA;
    default: return PNG_COLOR_TYPE_GRAY;
    }
}

// The caller's buffer as one plane of 8- or 16-bit RGB(A), grey or grey and alpha.
void prepare(FilmScan::WorkingBuffer& work)
{
    work.replace(mergePlanes(work.get()));
    if (work->hasPrimaries() || work->hasPrimaryColorSpace() || work->isYUV() || work->isYRYBY())
        work.replace(convertToLinearRGB709(work.get()));
    if (work->dataType() != FrameBuffer::UCHAR && work->dataType() != FrameBuffer::USHORT)
        work.replace(copyConvert(work.get(), FrameBuffer::UCHAR));
    // Grey is all a PNG can hold of more than four channels: the first one.
    if (work->numChannels() > 4) work.replace(channelMap(work.get(), {work->channelName(0)}));
    if (work->orientation() == FrameBuffer::TOPRIGHT || work->orientation() == FrameBuffer::BOTTOMRIGHT)
        flop(work.editable());
}

} // namespace

void IOpng::writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest&) const
{
    FilmScan::CheckedOutputFile file(path);
    if (!file.good()) ZolExc::throwWith<IOException>("PNG: error open file ", path);

    FilmScan::WorkingBuffer work(fb);
    prepare(work);
    // libpng reads a whole row of samples from each row: a buffer without channels has none.
    if (work->numChannels() < 1) ZolExc::throwWith<IOException>("PNG: error reading ", path);
    const bool bottomFirst =
        work->orientation() == FrameBuffer::NATURAL || work->orientation() == FrameBuffer::BOTTOMRIGHT;
    std::vector<png_bytep> rows(size_t(work->height()));
    for (int i = 0; i < work->height(); ++i)
        rows[size_t(i)] = const_cast<png_bytep>(work->scanline<png_byte>(bottomFirst ? work->height() - 1 - i : i));

    WriteGuard guard;
    int failedStep = 0;
    if (!PNG::createWrite(guard.calls, &file, writeBytes, failedStep))
        ZolExc::throwWith<IOException>(failedStep == 1 ? "PNG: error creating png_struct " : "PNG: error creating info struct ", path);
    const int depth = work->dataType() == FrameBuffer::USHORT ? 16 : 8;
    if (!PNG::writeRows(guard.calls, png_uint_32(work->width()), png_uint_32(work->height()), depth,
                        colorTypeFor(work->numChannels()), rows.data()))
        ZolExc::throwWith<IOException>("PNG: error reading ", path);
    if (!file.commit()) ZolExc::throwWith<IOException>("PNG: error writing ", path, ": ", file.errorText());
}

} // namespace ZolFB
