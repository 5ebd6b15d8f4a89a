// Reading a 1920 x 1080 4:2:0 quality-90 JPEG: our read with the defaults
// (RGBA) beside TurboJPEG's tjDecompress2 into RGBA, our planar read ("rgba"
// 0) beside tjDecompressToYUVPlanes, and OpenImageIO's ImageInput read of
// the same file, in the same run.
#include <JPEG/IOjpeg.h>

#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

const int width = 1920, height = 1080;

// A photograph-like picture: smooth gradients with fine noise.
std::vector<unsigned char> picture()
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    std::mt19937 random(1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // The wave lies between 27 and 227 and the noise between -8 and 7, so the sum
                // stays within 19 to 234 and the cast to a byte cannot wrap. The factors with c
                // give each channel its own pattern.
                const double wave = 127 + 100 * std::sin(x * 0.01 * (c + 1) + y * 0.013 * (3 - c));
                rgb[(size_t(y) * width + x) * 3 + c] = (unsigned char)(std::lround(wave) + int(random() % 16) - 8);
            }
    return rgb;
}

// The file, made once per run with TurboJPEG, and its bytes.
const std::vector<unsigned char>& fileData()
{
    static const std::vector<unsigned char> data = [] {
        tjhandle turbo = tjInitCompress();
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        const std::vector<unsigned char> rgb = picture();
        // With a null pointer and size 0, TurboJPEG allocates the output itself, which is why
        // tjFree releases it once the bytes are copied. The pitch of 0 means tightly packed rows.
        tjCompress2(turbo, rgb.data(), width, 0, height, TJPF_RGB, &jpeg, &size, TJSAMP_420, 90, 0);
        std::vector<unsigned char> bytes(jpeg, jpeg + size);
        tjFree(jpeg);
        tjDestroy(turbo);
        return bytes;
    }();
    return data;
}

const std::string& filePath()
{
    static const std::string path = [] {
        const std::string p = "/tmp/zol-jpeg-bench-" + std::to_string(::getpid()) + ".jpg";
        // The temporary stream is destroyed at the end of this statement, so the file is flushed
        // and closed before its path is handed out.
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(fileData().data()), std::streamsize(fileData().size()));
        std::atexit([] { std::remove(filePath().c_str()); });
        return p;
    }();
    return path;
}

// Shared body of the two benchmarks of our reader, which differ only in storage format. The reader
// and the file are prepared before the loop.
void readOurs(benchmark::State& state, ZolFB::IOjpeg::StorageFormat format)
{
    const ZolFB::IOjpeg io(format, ZolFB::StreamingFrameBufferIO::StandardIO, 61440, 16);
    const std::string& path = filePath();
    for (auto _ : state)
    {
        // A new frame buffer for each iteration, so setting up its storage is timed, whereas the
        // TurboJPEG benchmarks decode into memory allocated once.
        ZolFB::FrameBuffer fb;
        io.readImage(fb, path, {});
        benchmark::DoNotOptimize(fb.pixels());
    }
}

void readOursRGBA(benchmark::State& state) { readOurs(state, ZolFB::IOjpeg::RGBA); }
void readOursPlanar(benchmark::State& state) { readOurs(state, ZolFB::IOjpeg::PlanarYUV); }

// TurboJPEG from the file's bytes read in each iteration, as our reads do.
std::vector<unsigned char> readFile()
{
    // The file is opened and read anew on each call, and the copy through stream iterators counts
    // towards the TurboJPEG times.
    std::ifstream in(filePath(), std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void turboRGBA(benchmark::State& state)
{
    tjhandle turbo = tjInitDecompress();
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    for (auto _ : state)
    {
        const std::vector<unsigned char> jpeg = readFile();
        // TJFLAG_BOTTOMUP puts the bottom row of the picture first in memory.
        tjDecompress2(turbo, jpeg.data(), jpeg.size(), rgba.data(), width, 0, height, TJPF_RGBA, TJFLAG_BOTTOMUP);
        benchmark::DoNotOptimize(rgba.data());
    }
    tjDestroy(turbo);
}

void turboPlanes(benchmark::State& state)
{
    tjhandle turbo = tjInitDecompress();
    // 4:2:0 halves the chroma planes both ways: 1920 * 1080 = 2,073,600 bytes for y and 960 * 540
    // = 518,400 each for u and v. The exact halves rely on even dimensions. Since v takes its size
    // from u, u must be declared first.
    std::vector<unsigned char> y(size_t(width) * height), u(size_t(width / 2) * height / 2), v(u.size());
    unsigned char* planes[3] = {y.data(), u.data(), v.data()};
    for (auto _ : state)
    {
        const std::vector<unsigned char> jpeg = readFile();
        // Null strides make each plane's row length equal its own width, 1920 for y and 960 for u
        // and v, matching the sizes above.
        tjDecompressToYUVPlanes(turbo, jpeg.data(), jpeg.size(), planes, width, nullptr, height, 0);
        benchmark::DoNotOptimize(y.data());
    }
    tjDestroy(turbo);
}

void readOpenImageIO(benchmark::State& state)
{
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (auto _ : state)
    {
        auto in = OIIO::ImageInput::open(filePath());
        if (!in)
        {
            state.SkipWithError("OpenImageIO cannot open the file");
            break;
        }
        // Reads channels 0 to 2 as 8-bit RGB, so a pixel is 3 bytes here against 4 in the RGBA
        // benchmarks.
        in->read_image(0, 0, 0, 3, OIIO::TypeDesc::UINT8, rgb.data());
        in->close();
        benchmark::DoNotOptimize(rgb.data());
    }
}

} // namespace

// Each of our reads is registered next to its TurboJPEG counterpart, so the two appear together in
// the results.
BENCHMARK(readOursRGBA)->Unit(benchmark::kMillisecond);
BENCHMARK(turboRGBA)->Unit(benchmark::kMillisecond);
BENCHMARK(readOursPlanar)->Unit(benchmark::kMillisecond);
BENCHMARK(turboPlanes)->Unit(benchmark::kMillisecond);
BENCHMARK(readOpenImageIO)->Unit(benchmark::kMillisecond);
