// Reading a 1920 x 1080 Mistika frame as 16-bit RGB through the plug-in, as
// the host does, and OpenImageIO's read of a 10-bit DPX holding the same
// pixels into 16-bit RGB, in the same run; both files are read once first,
// so both come from the page cache.
#include <DPX/IOdpx.h>

#include <OpenImageIO/imageio.h>
#include <ZolMovie/MovieIO.h>
#include <ZolMovie/MovieReader.h>
#include <ZolTest/OwnedFrameBuffers.h>
#include <ZolTest/PluginLoader.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const int width = 1920, height = 1080;
const int firstFrame = 1001;

struct Files
{
    std::string movie = "/tmp/zol-mistika-bench-" + std::to_string(::getpid()) + ".js";
    std::string scan = "/tmp/zol-mistika-bench-" + std::to_string(::getpid()) + ".dpx";
    std::unique_ptr<ZolTest::PluginLoader> plugin;
    std::unique_ptr<ZolMovie::MovieReader> reader;

    Files()
    {
        const std::string command = "python3 '" MISTIKA_MOVIE "' write '" + movie +
                                    "' tc=1001 frames=2 width=1920 height=1080 alignment=4096";
        if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
        setenv("MOVIEMISTIKA_ARGS", "--format RGB16", 1);
        plugin = std::make_unique<ZolTest::PluginLoader>("mov_mistika");
        reader.reset(plugin->object<ZolMovie::MovieIO>()->movieReader());
        reader->open(movie);

        // The DPX holds the frame's own 10-bit values: written from the
        // frame's 16-bit samples, which map back to them exactly.
        const std::unique_ptr<ZolFB::FrameBuffer> frame(read());
        ZolFB::IOdpx dpx(ZolFB::RGB16, false, ZolFB::StreamingFrameBufferIO::StandardIO, 61440, 16);
        dpx.writeImage(*frame, scan, ZolFB::FrameBufferIO::WriteRequest());
        // Read back by our DPX reader, which widens 10 bits as the Mistika reader does.
        const auto back = ZolTest::readImages(dpx, scan);
        const size_t bytes = size_t(width) * height * 6;
        if (back.size() != 1 || back.front()->planeSize() < bytes ||
            std::memcmp(back.front()->pixels(), frame->pixels(), bytes) != 0)
            std::cout << "WARNING: the DPX does not hold the Mistika frame's pixels" << std::endl;
    }
    ~Files()
    {
        std::remove(movie.c_str());
        std::remove(scan.c_str());
    }

    ZolFB::FrameBuffer* read()
    {
        ZolMovie::Movie::ReadRequest request;
        request.frame = firstFrame + 1;
        ZolMovie::Movie::FrameBufferVector buffers;
        reader->imagesAtFrame(request, buffers);
        return buffers.front();
    }

    std::vector<uint16_t> openImageIORead()
    {
        std::vector<uint16_t> pixels(size_t(width) * height * 3);
        auto in = OIIO::ImageInput::open(scan);
        if (!in) throw std::runtime_error("OpenImageIO cannot open " + scan);
        in->read_image(0, 0, 0, 3, OIIO::TypeDesc::UINT16, pixels.data());
        in->close();
        return pixels;
    }
};

Files& files()
{
    static Files f;
    return f;
}

void readMistikaRGB16(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state)
    {
        const std::unique_ptr<ZolFB::FrameBuffer> frame(f.read());
        benchmark::DoNotOptimize(frame->pixels());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
}

void readOpenImageIODpxRGB16(benchmark::State& state)
{
    Files& f = files();
    for (auto _ : state)
    {
        const std::vector<uint16_t> pixels = f.openImageIORead();
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 4);
}

} // namespace

BENCHMARK(readMistikaRGB16)->Unit(benchmark::kMillisecond);
BENCHMARK(readOpenImageIODpxRGB16)->Unit(benchmark::kMillisecond);
