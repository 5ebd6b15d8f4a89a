// Writing a 1920x1080 RGBA half buffer through the plug-in, against writing
// the same pixels with OpenEXR's own OutputFile, each compression in the same run.
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfOutputFile.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/FrameBufferIO.h>
#include <benchmark/benchmark.h>
#include <cmath>

namespace {

const int width = 1920, height = 1080;

// Any value other than ZIP or PIZ falls through to DWAA, so a further compression in the argument
// list needs its own case here.
const char* codecName(Imf::Compression c)
{
    return c == Imf::ZIP_COMPRESSION ? "ZIP" : c == Imf::PIZ_COMPRESSION ? "PIZ" : "DWAA";
}

// Bottom-up (the host's natural orientation), so the plug-in writes straight
// from the buffer's memory.
const ZolFB::FrameBuffer& image()
{
    static ZolFB::FrameBuffer fb(width, height, 4, ZolFB::FrameBuffer::HALF);
    static bool filled = false;
    // Both benchmarks share this buffer. It is filled on the first call, which each makes before
    // its timed loop.
    if (!filled)
    {
        unsigned noise = 12345;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                noise = noise * 1103515245u + 12345u;
                half* p = fb.scanline<half>(y) + size_t(x) * 4;
                // Bits 16 to 23 give 0 to 255, so the noise runs from 0 to 255 / 4096, about
                // 0.062, and the brightest samples end slightly above 1.
                const float n = float((noise >> 16) & 255) / 4096.0f;
                p[0] = float(x) / width + n;
                p[1] = float(y) / height + n;
                p[2] = 0.5f + 0.5f * std::sin(x * 0.01f) + n;
                p[3] = 1.0f;
            }
        filled = true;
    }
    return fb;
}

void PluginWriteImage(benchmark::State& state)
{
    const Imf::Compression compression = Imf::Compression(state.range(0));
    ZolTest::TempDir dir;
    ZolTest::PluginLoader plugin("fmt_exr");
    auto* io = plugin.object<ZolFB::FrameBufferIO>();
    ZolFB::FrameBufferIO::WriteRequest request;
    request.codec = codecName(compression);
    const ZolFB::FrameBuffer& fb = image();
    // Each iteration overwrites the same file in the temporary directory.
    for (auto _ : state) io->writeImage(fb, dir.file("out.exr"), request);
}

void ImfOutputFileWrite(benchmark::State& state)
{
    const Imf::Compression compression = Imf::Compression(state.range(0));
    ZolTest::TempDir dir;
    const ZolFB::FrameBuffer& fb = image();
    const char* names[] = {"R", "G", "B", "A"};
    for (auto _ : state)
    {
        Imf::Header header(width, height);
        header.compression() = compression;
        Imf::FrameBuffer slices;
        // EXR row 0 is the top of the picture, which in this bottom-up buffer is scanline 1079.
        // The cast is needed because Slice takes a non-const pointer, though writing only reads
        // through it.
        char* lastRow = const_cast<char*>(fb.scanline<char>(height - 1));
        for (int c = 0; c < 4; ++c)
        {
            header.channels().insert(names[c], Imf::Channel(Imf::HALF));
            // The negative row stride wraps in size_t and wraps back in the address arithmetic, so
            // file row y reads scanline 1079 - y. Channel c starts 2 * c bytes into each 8-byte
            // pixel.
            slices.insert(names[c], Imf::Slice(Imf::HALF, lastRow + c * 2, 8, size_t(-ptrdiff_t(fb.scanlineSize()))));
        }
        // The header is copied here, so compression and channels must be set beforehand. The
        // destructor completes the file at the end of the iteration, inside the timing.
        Imf::OutputFile out(dir.file("out.exr").c_str(), header);
        out.setFrameBuffer(slices);
        out.writePixels(height);
    }
}

// Each Arg becomes state.range(0), which the benchmarks cast back to a compression. UseRealTime
// measures wall time, so waiting for the disk or for other threads counts.
#define ZOL_COMPRESSIONS ->Arg(Imf::ZIP_COMPRESSION)->Arg(Imf::PIZ_COMPRESSION)->Arg(Imf::DWAA_COMPRESSION)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(PluginWriteImage) ZOL_COMPRESSIONS;
BENCHMARK(ImfOutputFileWrite) ZOL_COMPRESSIONS;

} // namespace
