// Reading 1920 x 1080 PNGs of 8-bit RGBA and 16-bit RGB: our read beside
// libpng's simplified API (png_image_finish_read into the same layout) and
// OpenImageIO's ImageInput read of the same file, in the same run.
#include <PNG/IOpng.h>

#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <unistd.h>
#include <vector>

namespace {

const int width = 1920, height = 1080;

const ZolFB::IOpng& io()
{
    static const ZolFB::IOpng plugin;
    return plugin;
}

// The file of `channels` samples of `type`, written once per run by our
// writer from a picture of smooth gradients with fine noise.
const std::string& filePath(int channels, ZolFB::FrameBuffer::DataType type)
{
    static std::map<int, std::string> paths;
    std::string& path = paths[channels * 16 + int(type)];
    if (!path.empty()) return path;
    path = "/tmp/zol-png-bench-" + std::to_string(::getpid()) + "-" + std::to_string(channels) + "-" +
           std::to_string(int(type)) + ".png";
    ZolFB::FrameBuffer fb(width, height, channels, type, nullptr, nullptr, ZolFB::FrameBuffer::TOPLEFT);
    std::mt19937 random(1);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * channels; ++x)
        {
            const double wave = 0.5 + 0.4 * std::sin(x * 0.003 + y * 0.011);
            const unsigned noise = random() % 4;
            if (type == ZolFB::FrameBuffer::UCHAR)
                fb.scanline<uint8_t>(y)[x] = uint8_t(wave * 255 + noise);
            else
                fb.scanline<uint16_t>(y)[x] = uint16_t(wave * 65535 + noise * 64);
        }
    io().writeImage(fb, path, {});
    static const bool cleanup = [] {
        std::atexit([] {
            for (const auto& p : paths) std::remove(p.second.c_str());
        });
        return true;
    }();
    (void)cleanup;
    return path;
}

void readOurs(benchmark::State& state, int channels, ZolFB::FrameBuffer::DataType type)
{
    const std::string& path = filePath(channels, type);
    for (auto _ : state)
    {
        ZolFB::FrameBuffer fb;
        io().readImage(fb, path, {});
        benchmark::DoNotOptimize(fb.pixels());
    }
}

void readSimplified(benchmark::State& state, int channels, ZolFB::FrameBuffer::DataType type)
{
    const std::string& path = filePath(channels, type);
    const bool wide = type == ZolFB::FrameBuffer::USHORT;
    const png_uint_32 format = channels == 4 ? (wide ? PNG_FORMAT_LINEAR_RGB_ALPHA : PNG_FORMAT_RGBA)
                                             : (wide ? PNG_FORMAT_LINEAR_RGB : PNG_FORMAT_RGB);
    std::vector<unsigned char> pixels(size_t(width) * height * size_t(channels) * (wide ? 2 : 1));
    for (auto _ : state)
    {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        png_image_begin_read_from_file(&image, path.c_str());
        image.format = format;
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}

void readOpenImageIO(benchmark::State& state, int channels, ZolFB::FrameBuffer::DataType type)
{
    const std::string& path = filePath(channels, type);
    const bool wide = type == ZolFB::FrameBuffer::USHORT;
    std::vector<unsigned char> pixels(size_t(width) * height * size_t(channels) * (wide ? 2 : 1));
    for (auto _ : state)
    {
        auto in = OIIO::ImageInput::open(path);
        if (!in)
        {
            state.SkipWithError("OpenImageIO cannot open the file");
            break;
        }
        in->read_image(0, 0, 0, channels, wide ? OIIO::TypeDesc::UINT16 : OIIO::TypeDesc::UINT8, pixels.data());
        in->close();
        benchmark::DoNotOptimize(pixels.data());
    }
}

} // namespace

BENCHMARK_CAPTURE(readOurs, rgba8, 4, ZolFB::FrameBuffer::UCHAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSimplified, rgba8, 4, ZolFB::FrameBuffer::UCHAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readOpenImageIO, rgba8, 4, ZolFB::FrameBuffer::UCHAR)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readOurs, rgb16, 3, ZolFB::FrameBuffer::USHORT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readSimplified, rgb16, 3, ZolFB::FrameBuffer::USHORT)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readOpenImageIO, rgb16, 3, ZolFB::FrameBuffer::USHORT)->Unit(benchmark::kMillisecond);
