// Reading 1920 x 1080 RGB strip TIFFs (8-bit uncompressed, 8-bit Deflate,
// 16-bit Deflate) side by side in one run: our readImage into one reused
// buffer, a plain libtiff TIFFReadScanline loop into one buffer (the floor),
// and OpenImageIO's ImageInput::read_image of the same file.
#include <Tiff/IOtiff.h>

#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int width = 1920, height = 1080;

struct BenchFile
{
    int bits;
    uint16_t compression;
    const char* name;
};

const BenchFile files[] = {{8, COMPRESSION_NONE, "8-bit-none"},
                           {8, COMPRESSION_ADOBE_DEFLATE, "8-bit-deflate"},
                           {16, COMPRESSION_ADOBE_DEFLATE, "16-bit-deflate"}};

// A picture-like image: smooth gradients with a little noise, written once
// per run with libtiff's default strip size.
std::string writeFile(const BenchFile& file)
{
    const std::string path = "/tmp/zol-tiff-bench-" + std::to_string(::getpid()) + "-" + file.name + ".tif";
    TIFF* tif = TIFFOpen(path.c_str(), "w");
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(3));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(file.bits));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, file.compression);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    const size_t samples = size_t(width) * 3;
    std::vector<uint16_t> row(samples);
    std::vector<uint8_t> row8(samples);
    uint32_t noise = 1;
    for (int y = 0; y < height; ++y)
    {
        for (size_t i = 0; i < samples; ++i)
        {
            noise = noise * 1664525u + 1013904223u;
            const uint32_t v = uint32_t((i / 3) * 30 + size_t(y) * 50 + (i % 3) * 9000) + (noise >> 28);
            row[i] = uint16_t(v);
            row8[i] = uint8_t(v >> 8);
        }
        TIFFWriteScanline(tif, file.bits == 8 ? static_cast<void*>(row8.data()) : row.data(), uint32_t(y), 0);
    }
    TIFFClose(tif);
    return path;
}

std::vector<std::string>& paths()
{
    static std::vector<std::string> list;
    return list;
}

void removeFiles()
{
    for (const std::string& p : paths()) std::remove(p.c_str());
}

const std::string& path(int index)
{
    if (paths().empty())
    {
        for (const BenchFile& f : files) paths().push_back(writeFile(f));
        std::atexit(removeFiles);
    }
    return paths()[size_t(index)];
}

int64_t pixelBytes(int index) { return int64_t(width) * height * 3 * files[index].bits / 8; }

void readOurs(benchmark::State& state)
{
    const int index = int(state.range(0));
    static ZolFB::IOtiff io(false, true, ZolFB::StreamingFrameBufferIO::StandardIO, 61440, 16);
    ZolFB::FrameBuffer fb;
    for (auto _ : state)
    {
        io.readImage(fb, path(index), {});
        benchmark::DoNotOptimize(fb.pixels());
    }
    state.SetLabel(files[index].name);
    state.SetBytesProcessed(state.iterations() * pixelBytes(index));
}

void readScanlines(benchmark::State& state)
{
    const int index = int(state.range(0));
    std::vector<unsigned char> pixels(size_t(pixelBytes(index)));
    const size_t rowBytes = pixels.size() / height;
    for (auto _ : state)
    {
        TIFF* tif = TIFFOpen(path(index).c_str(), "r");
        for (int y = 0; y < height; ++y) TIFFReadScanline(tif, pixels.data() + size_t(y) * rowBytes, uint32_t(y), 0);
        TIFFClose(tif);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(files[index].name);
    state.SetBytesProcessed(state.iterations() * pixelBytes(index));
}

void readOpenImageIO(benchmark::State& state)
{
    const int index = int(state.range(0));
    std::vector<unsigned char> pixels(size_t(pixelBytes(index)));
    const OIIO::TypeDesc type = files[index].bits == 8 ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::UINT16;
    for (auto _ : state)
    {
        auto in = OIIO::ImageInput::open(path(index));
        if (!in || !in->read_image(0, 0, 0, 3, type, pixels.data()))
        {
            state.SkipWithError("OpenImageIO cannot read the file");
            break;
        }
        in->close();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetLabel(files[index].name);
    state.SetBytesProcessed(state.iterations() * pixelBytes(index));
}

} // namespace

// One file after another, the three readers of each side by side.
BENCHMARK(readOurs)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(readScanlines)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(readOpenImageIO)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(readOurs)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(readScanlines)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(readOpenImageIO)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(readOurs)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(readScanlines)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(readOpenImageIO)->Arg(2)->Unit(benchmark::kMillisecond);
