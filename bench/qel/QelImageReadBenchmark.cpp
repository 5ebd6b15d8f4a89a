// fmt_qel's readImages of a 4096 x 2160 16-bit RGBA image against reading
// the same file's bytes through the host's file stream, in the same run.
#include <QelImage/IOqel.h>

#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolUtil/FileStream.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <unistd.h>

namespace {

const int width = 4096, height = 2160;

ZolFB::IOqel& io()
{
    static ZolFB::IOqel plugin(ZolFB::StreamingFrameBufferIO::StandardIO, 61440, 16);
    return plugin;
}

// Written once per run by the plug-in from random pixels.
const std::string& imagePath()
{
    static const std::string path = [] {
        const std::string p = "/tmp/zol-qel-bench-" + std::to_string(::getpid()) + ".qel";
        ZolFB::FrameBuffer fb(width, height, 4, ZolFB::FrameBuffer::USHORT);
        std::mt19937 random(1);
        uint16_t* samples = fb.pixels<uint16_t>();
        for (size_t i = 0; i < size_t(width) * height * 4; ++i) samples[i] = uint16_t(random());
        io().writeImages({&fb}, p, {});
        std::atexit([] { std::remove(imagePath().c_str()); });
        return p;
    }();
    return path;
}

const int64_t imageBytes = int64_t(width) * height * 8;

void readImages(benchmark::State& state)
{
    const std::string& path = imagePath();
    for (auto _ : state)
    {
        const auto fbs = ZolTest::readImages(io(), path);
        benchmark::DoNotOptimize(fbs.front()->pixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * imageBytes);
}

// What readImages starts with: the file stream of the plug-in's I/O method.
void readFileStream(benchmark::State& state)
{
    const std::string& path = imagePath();
    for (auto _ : state)
    {
        ZolUtil::FileStream file(path, ZolUtil::FileStream::Buffered, io().ioSize(), io().ioMaxAsync());
        benchmark::DoNotOptimize(file.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * imageBytes);
}

} // namespace

BENCHMARK(readFileStream)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(readImages)->Unit(benchmark::kMillisecond)->MinTime(2.0);
