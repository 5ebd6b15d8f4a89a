/*
 * Writes a frame buffer as an 8-bit RGB JPEG. writeImage has prepare bring a working buffer into
 * shape, then feeds its rows to libjpeg from the top down. The compressed bytes gather in a
 * Destination, whose callbacks pass them on to a checked output file. A library step that reports
 * failure becomes an IOException, and the file is committed only after the compressor has
 * finished.
 */
#include "JPEG/IOjpeg.h"

#include "JpegCalls.h"

#include <jerror.h>

#include <FilmScan/CheckedOutputFile.h>
#include <FilmScan/WorkingBuffer.h>
#include <ZolExc/Throw.h>
#include <ZolFB/Operations.h>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace ZolFB {

namespace {

constexpr size_t outputBufferBytes = 65536;

// libjpeg's destination over a checked output file; a failed write ends the library call.
struct Destination
{
    // Must stay the first member: the callbacks receive only a pointer to the manager and cast it
    // back to the whole Destination.
    jpeg_destination_mgr manager;
    FilmScan::CheckedOutputFile* file;
    std::vector<JOCTET> buffer;
};

void startDestination(j_compress_ptr info)
{
    Destination* d = reinterpret_cast<Destination*>(info->dest);
    d->manager.next_output_byte = d->buffer.data();
    d->manager.free_in_buffer = d->buffer.size();
}

// Writes the whole buffer without looking at free_in_buffer, because libjpeg calls this when the
// buffer is full and does not keep that count current here. Returning TRUE tells it to carry on.
boolean flushDestination(j_compress_ptr info)
{
    Destination* d = reinterpret_cast<Destination*>(info->dest);
    if (!d->file->write(d->buffer.data(), d->buffer.size())) ERREXIT(info, JERR_FILE_WRITE);
    startDestination(info);
    return TRUE;
}

void finishDestination(j_compress_ptr info)
{
    Destination* d = reinterpret_cast<Destination*>(info->dest);
    // Only the filled part is left to write: with 65000 bytes still free, that is 536.
    const size_t used = d->buffer.size() - d->manager.free_in_buffer;
    if (!d->file->write(d->buffer.data(), used)) ERREXIT(info, JERR_FILE_WRITE);
}

// Destroys the compressor when it goes.
struct EncodeGuard
{
    JPEG::EncodeCalls calls{};
    ~EncodeGuard() { JPEG::destroyCompressor(calls); }
};

// The first entry with the name wins. Its text is read as a leading number, so text without one
// gives 0 rather than `fallback`.
double parameter(const FrameBufferIO::WriteRequest& request, const std::string& name, double fallback)
{
    for (const auto& p : request.parameters)
        if (p.first == name) return std::strtod(p.second.c_str(), nullptr);
    return fallback;
}

// The pair of 16-bit numbers whose ratio is nearest to `aspect` (the last
// convergent of its continued fraction that fits); 1:1 for what is no ratio.
void densityPair(double aspect, UINT16& x, UINT16& y)
{
    x = y = 1;
    if (!(aspect > 0) || !std::isfinite(aspect)) return;
    // Ratios beyond the 16-bit range take the nearest end. This also guarantees that the first
    // step below fits, so a ratio under 1, which starts at 0/1, never ends with a zero.
    if (aspect >= 65535.0 || aspect <= 1.0 / 65535.0)
    {
        x = aspect > 1 ? 65535 : 1;
        y = aspect > 1 ? 1 : 65535;
        return;
    }
    // Convergents h/k of the continued fraction of `aspect`.
    double hPrev = 1, h = std::floor(aspect), kPrev = 0, k = 1, rest = aspect - std::floor(aspect);
    // For 2.5 this starts at 2/1 with rest 0.5; the inverse is 2, so the next pair is 2*2+1 = 5
    // over 2*1+0 = 2, the rest is 0 and the result is 5:2. The limit on `rest` keeps the division
    // away from zero and rounding noise.
    while (rest > 1e-12)
    {
        const double inverse = 1.0 / rest;
        const double a = std::floor(inverse);
        const double hNext = a * h + hPrev, kNext = a * k + kPrev;
        if (hNext > 65535 || kNext > 65535) break;
        hPrev = h;
        kPrev = k;
        h = hNext;
        k = kNext;
        rest = inverse - a;
    }
    x = UINT16(h);
    y = UINT16(k);
}

// The caller's buffer as one plane of 8-bit R, G, B, in the order it is to be written.
void prepare(FilmScan::WorkingBuffer& work)
{
    // The order matters: planes are merged so the later steps see one buffer, colour is converted
    // before channels are picked as R, G, B, and the reduction to 8 bits comes after the colour
    // arithmetic to keep its precision.
    work.replace(mergePlanes(work.get()));
    if (work->hasPrimaries() || work->hasPrimaryColorSpace() || work->isYUV() || work->isYRYBY() ||
        work->dataType() > FrameBuffer::DOUBLE)
        work.replace(convertToLinearRGB709(work.get()));
    const FrameBuffer::StringVector rgb{"R", "G", "B"};
    if (work->channelNames() != rgb) work.replace(channelMap(work.get(), rgb));
    if (work->dataType() != FrameBuffer::UCHAR) work.replace(copyConvert(work.get(), FrameBuffer::UCHAR));
    // Only the left-right order is put right here; writeImage deals with the row order.
    if (work->orientation() == FrameBuffer::TOPRIGHT || work->orientation() == FrameBuffer::BOTTOMRIGHT)
        flop(work.editable());
}

} // namespace

void IOjpeg::writeImage(const FrameBuffer& fb, const std::string& path, const WriteRequest& request) const
{
    const double numerator = parameter(request, "output/pa/numerator", 1.0);
    const double denominator = parameter(request, "output/pa/denominator", 1.0);
    // A direct "output/pa" overrides the fraction. A zero denominator gives an infinity or no
    // number, which densityPair turns into 1:1.
    const double aspect = parameter(request, "output/pa", numerator / denominator);
    const double gamma = parameter(request, "output/gamma", 1.0);

    FilmScan::WorkingBuffer work(fb);
    // Done before the file is opened, so a conversion that throws leaves the output path
    // untouched.
    prepare(work);

    FilmScan::CheckedOutputFile file(path);
    if (!file.good()) ZolExc::throwWith<IOException>("cannot open \"", path, "\" for writing");
    const auto fail = [&] { ZolExc::throwWith<IOException>("JPEG: failed to open jpeg file \"", path, "\""); };

    EncodeGuard guard;
    if (!JPEG::createCompressor(guard.calls)) fail();
    Destination destination{{}, &file, std::vector<JOCTET>(outputBufferBytes)};
    destination.manager.init_destination = startDestination;
    destination.manager.empty_output_buffer = flushDestination;
    destination.manager.term_destination = finishDestination;
    // Has to be set before compression starts, as libjpeg then calls init_destination.
    guard.calls.info.dest = &destination.manager;

    UINT16 xDensity = 1, yDensity = 1;
    densityPair(aspect, xDensity, yDensity);
    // A fraction becomes a percentage with the rest cut off: 0.755 gives 75.
    const int quality = int(request.quality * 100);
    if (!JPEG::startCompress(guard.calls, JDIMENSION(work->width()), JDIMENSION(work->height()), work->numChannels(),
                             gamma, quality, xDensity, yDensity))
        fail();

    // Orientations 1 and 2 hold the top row first, 0 and 3 the bottom row.
    const bool bottomFirst =
        work->orientation() == FrameBuffer::NATURAL || work->orientation() == FrameBuffer::BOTTOMRIGHT;
    const int height = work->height();
    for (int line = 0; line < height; ++line)
    {
        JSAMPROW row = const_cast<JSAMPROW>(work->scanline<JSAMPLE>(bottomFirst ? height - 1 - line : line));
        if (!JPEG::writeScanlines(guard.calls, &row, 1)) fail();
    }
    // Finishing writes the last partly filled buffer through finishDestination, so the commit has
    // to follow it.
    if (!JPEG::finishCompress(guard.calls)) fail();
    if (!file.commit()) ZolExc::throwWith<IOException>("JPEG: cannot write \"", path, "\": ", file.errorText());
}

} // namespace ZolFB
