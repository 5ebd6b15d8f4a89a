// Reading a 1920x1080 RGBA half file through the plug-in, against OpenEXR's
// own InputFile into a plain buffer of the same layout and OpenImageIO's
// ImageInput, each compression in the same run.
#include <OpenEXR/ImfChannelList.h>
#include <OpenEXR/ImfFrameBuffer.h>
#include <OpenEXR/ImfHeader.h>
#include <OpenEXR/ImfInputFile.h>
#include <OpenEXR/ImfOutputFile.h>
#include <OpenEXR/ImfThreading.h>
#include <OpenImageIO/imageio.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PluginLoader.h>
#include <ZolTest/TempDir.h>
#include <ZolFB/FrameBufferIO.h>
#include <benchmark/benchmark.h>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <vector>

namespace {

const int width = 1920, height = 1080;

const char* compressionName(Imf::Compression c)
{
    return c == Imf::NO_COMPRESSION ? "none" : c == Imf::ZIP_COMPRESSION ? "zip" : "piz";
}

// A smooth image with some noise, so the compressors have real work.
const std::string& fileFor(Imf::Compression compression)
{
    static ZolTest::TempDir dir;
    static std::map<int, std::string> files;
    auto found = files.find(int(compression));
    if (found != files.end()) return found->second;
    const std::string path = dir.file(std::string("rgba-") + compressionName(compression) + ".exr");
    std::vector<half> pixels(size_t(width) * height * 4);
    unsigned noise = 12345;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            noise = noise * 1103515245u + 12345u;
            half* p = &pixels[(size_t(y) * width + x) * 4];
            const float n = float((noise >> 16) & 255) / 4096.0f;
            p[0] = float(x) / width + n;
            p[1] = float(y) / height + n;
            p[2] = 0.5f + 0.5f * std::sin(x * 0.01f) + n;
            p[3] = 1.0f;
        }
    Imf::Header header(width, height);
    header.compression() = compression;
    const char* names[] = {"R", "G", "B", "A"};
    Imf::FrameBuffer fb;
    for (int c = 0; c < 4; ++c)
    {
        header.channels().insert(names[c], Imf::Channel(Imf::HALF));
        fb.insert(names[c], Imf::Slice(Imf::HALF, reinterpret_cast<char*>(&pixels[size_t(c)]), 8, size_t(width) * 8));
    }
    Imf::OutputFile out(path.c_str(), header);
    out.setFrameBuffer(fb);
    out.writePixels(height);
    return files[int(compression)] = path;
}

// Resident memory in MiB: the current size, or the peak since the last reset.
double residentMiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::string(field).size(), field) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// Resident memory that one call of `read` adds at its peak. Meaningful when
// large blocks are returned to the system on free: run with
// MALLOC_MMAP_THRESHOLD_=131072 for the memory figures (the timings come from
// a run with the usual allocator).
template <typename Read> void measurePeak(benchmark::State& state, Read read)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = residentMiB("VmRSS:");
    read();
    state.counters["peak_MiB"] = residentMiB("VmHWM:") - before;
    state.counters["image_MiB"] = double(width) * height * 8 / (1024.0 * 1024.0);
}

// OpenImageIO changes OpenEXR's global thread count when it opens a file:
// the plug-in and OpenEXR's own reader are measured on the calling thread alone.
void singleThreaded()
{
    Imf::setGlobalThreadCount(0);
}

void PluginReadImages(benchmark::State& state)
{
    singleThreaded();
    const std::string& path = fileFor(Imf::Compression(state.range(0)));
    ZolTest::PluginLoader plugin("fmt_exr");
    auto* io = plugin.object<ZolFB::FrameBufferIO>();
    ZolFB::FrameBufferIO::ReadRequest request;
    const auto read = [&] {
        const auto buffers = ZolTest::readImages(*io, path, request);
        benchmark::DoNotOptimize(buffers[0]->pixels());
    };
    measurePeak(state, read);
    for (auto _ : state) read();
}

void ImfInputFileRead(benchmark::State& state)
{
    singleThreaded();
    const std::string& path = fileFor(Imf::Compression(state.range(0)));
    const char* names[] = {"R", "G", "B", "A"};
    const auto read = [&] {
        Imf::InputFile in(path.c_str());
        std::vector<half> pixels(size_t(width) * height * 4);
        Imf::FrameBuffer fb;
        for (int c = 0; c < 4; ++c)
            fb.insert(names[c], Imf::Slice(Imf::HALF, reinterpret_cast<char*>(&pixels[size_t(c)]), 8, size_t(width) * 8));
        in.setFrameBuffer(fb);
        in.readPixels(0, height - 1);
        benchmark::DoNotOptimize(pixels.data());
    };
    measurePeak(state, read);
    for (auto _ : state) read();
}

void OiioImageInputRead(benchmark::State& state)
{
    const std::string& path = fileFor(Imf::Compression(state.range(0)));
    for (auto _ : state)
    {
        auto in = OIIO::ImageInput::open(path);
        std::vector<half> pixels(size_t(width) * height * 4);
        in->read_image(0, 0, 0, 4, OIIO::TypeDesc::HALF, pixels.data());
        in->close();
        benchmark::DoNotOptimize(pixels.data());
    }
}

#define ZOL_COMPRESSIONS ->Arg(Imf::NO_COMPRESSION)->Arg(Imf::ZIP_COMPRESSION)->Arg(Imf::PIZ_COMPRESSION)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(PluginReadImages) ZOL_COMPRESSIONS;
BENCHMARK(ImfInputFileRead) ZOL_COMPRESSIONS;
BENCHMARK(OiioImageInputRead) ZOL_COMPRESSIONS;

} // namespace
