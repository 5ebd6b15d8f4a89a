// Reading a 2048 x 1556 10-bit filled RGB DPX scan into 16-bit RGB: the
// unpacker alone (bytes of file data per second), our whole read, and
// OpenImageIO's ImageInput read of the same file in the same run.
#include <DPX/IOdpx.h>
#include <FilmScan/Read10Bit.h>

#include <OpenImageIO/imageio.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

const int width = 2048, height = 1556;

// One reader serves both to write the scan and to read it back in readOurs. It is a function-local
// static, so it is built on the first call and reused by later ones.
ZolFB::IOdpx& reader()
{
    static ZolFB::IOdpx io(ZolFB::RGB16, false, ZolFB::StreamingFrameBufferIO::StandardIO, 61440, 16);
    return io;
}

// The scan, written once per run by our writer from random 16-bit pixels.
const std::string& scanPath()
{
    static const std::string path = [] {
        const std::string p = "/tmp/zol-dpx-bench-" + std::to_string(::getpid()) + ".dpx";
        ZolFB::FrameBuffer fb(width, height, 3, ZolFB::FrameBuffer::USHORT, nullptr, nullptr,
                              ZolFB::FrameBuffer::TOPLEFT);
        std::mt19937 random(1);
        uint16_t* samples = fb.pixels<uint16_t>();
        // The fixed seed gives the same pixels in each run; the cast keeps the low 16 bits of each
        // random value.
        for (size_t i = 0; i < size_t(width) * height * 3; ++i) samples[i] = uint16_t(random());
        reader().writeImage(fb, p, ZolFB::FrameBufferIO::WriteRequest());
        std::atexit([] { std::remove(scanPath().c_str()); });
        return p;
    }();
    return path;
}

void unpackRGB16(benchmark::State& state)
{
    // Filled 10-bit RGB packs three samples into one 32-bit word, so a pixel takes 4 bytes: 2048 *
    // 1556 * 4 = 12,746,752 bytes.
    std::vector<unsigned char> words(size_t(width) * height * 4);
    std::mt19937 random(2);
    for (unsigned char& b : words) b = uint8_t(random());
    ZolFB::FrameBuffer fb;
    for (auto _ : state)
    {
        ZolFB::Read10Bit::readRGB16("bench", words.data(), fb, width, height, words.size(), false);
        benchmark::DoNotOptimize(fb.pixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(words.size()));
}

void readOurs(benchmark::State& state)
{
    // Fetched before the loop so that writing the scan on first use is not timed.
    const std::string& path = scanPath();
    for (auto _ : state)
    {
        // The result goes out of scope within the iteration, so releasing it is part of the time.
        const auto buffers = ZolTest::readImages(reader(), path);
        benchmark::DoNotOptimize(buffers.front()->pixels());
    }
    // Counts the packed file, not the 16-bit result: 2048 + 12,746,752 = 12,748,800 bytes per
    // iteration.
    state.SetBytesProcessed(int64_t(state.iterations()) * (2048 + int64_t(width) * height * 4));
}

void readOpenImageIO(benchmark::State& state)
{
    const std::string& path = scanPath();
    // Allocated once outside the loop, so this benchmark does not time the allocation of its
    // destination.
    std::vector<uint16_t> pixels(size_t(width) * height * 3);
    for (auto _ : state)
    {
        auto in = OIIO::ImageInput::open(path);
        if (!in)
        {
            // After SkipWithError the loop must be left by hand.
            state.SkipWithError("OpenImageIO cannot open the scan");
            break;
        }
        in->read_image(0, 0, 0, 3, OIIO::TypeDesc::UINT16, pixels.data());
        in->close();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * (2048 + int64_t(width) * height * 4));
}

} // namespace

BENCHMARK(unpackRGB16)->Unit(benchmark::kMillisecond);
BENCHMARK(readOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(readOpenImageIO)->Unit(benchmark::kMillisecond);
