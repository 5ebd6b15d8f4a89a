// Reading 1920 x 1080 TIFF and PNG files through fmt_oiio beside
// OpenImageIO's own open and read_image of the same file, in the same run.
#include <OIIO/IOoiio.h>

#include <ZolTest/TempDir.h>

#include <OpenImageIO/imageio.h>
#include <benchmark/benchmark.h>

#include <map>
#include <vector>

namespace {

const ZolFB::IOoiio& io()
{
    static const ZolFB::IOoiio plugin;
    return plugin;
}

// A 16-bit RGB picture of smooth gradients with fine noise, written by oiiotool.
const std::string& filePath(const std::string& extension)
{
    static const ZolTest::TempDir dir;
    static std::map<std::string, std::string> paths;
    std::string& path = paths[extension];
    if (!path.empty()) return path;
    path = dir.file("picture." + extension);
    ZolTest::run("oiiotool --pattern fill:topleft=0.1,0.9,0.3:topright=0.9,0.2,0.5:bottomleft=0.3,0.4,1:"
                 "bottomright=0.6,0.6,0.2 1920x1080 3 --pattern noise:type=uniform:min=0:max=0.02 1920x1080 3 "
                 "--add -d uint16 -o '" + path + "'");
    return path;
}

void readOurs(benchmark::State& state, const std::string& extension)
{
    const std::string& path = filePath(extension);
    for (auto _ : state)
    {
        ZolFB::FrameBuffer fb;
        io().readImage(fb, path, {});
        benchmark::DoNotOptimize(fb.pixels());
    }
}

void readOiio(benchmark::State& state, const std::string& extension)
{
    const std::string& path = filePath(extension);
    std::vector<uint16_t> pixels(size_t(1920) * 1080 * 3);
    for (auto _ : state)
    {
        auto in = OIIO::ImageInput::create(path);
        OIIO::ImageSpec spec;
        in->open(path, spec);
        in->read_image(0, 0, 0, spec.nchannels, OIIO::TypeDesc::UINT16, pixels.data());
        in->close();
        benchmark::DoNotOptimize(pixels.data());
    }
}

} // namespace

BENCHMARK_CAPTURE(readOurs, tiff16, std::string("tif"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readOiio, tiff16, std::string("tif"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readOurs, png16, std::string("png"))->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(readOiio, png16, std::string("png"))->Unit(benchmark::kMillisecond);
