// Reading 1920 x 1080 run-length coded files: a Radiance RGBE image into
// float RGB and a 16-bit SGI image into 16-bit planes, by our plug-ins and by
// OpenImageIO's ImageInput::read_image of the same files in the same run.
// The picture is made by oiiotool and coded by oiiotool (RGBE) or by the SGI
// tests' python coder (oiiotool writes SGI verbatim only), so that neither
// side reads its own writing.
#include "IOrgbe.h"
#include "IOsgi.h"

#include <OpenImageIO/imageio.h>
#include <ZolTest/TempDir.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

namespace {

const int width = 1920, height = 1080;

// A smooth picture with fine detail, so that the coding has runs and literals.
const char* const picture = "--pattern fill:topleft=0.02,0.1,0.4:topright=3.5,0.2,0.05:bottomleft=0.3,1.8,0.2:"
                            "bottomright=0.9,0.7,12 1920x1080 3 --pattern checker:width=3:height=2:color1=0,0,0:"
                            "color2=0.01,0.02,0.03 1920x1080 3 --add";

// The files made in this run, removed at its end.
std::vector<std::string>& madeFiles()
{
    static std::vector<std::string> files;
    return files;
}

// The file `name`, made once per run by oiiotool with `arguments` after the
// picture, then by `then` when given: a shell command given oiiotool's
// picture as $1 and the file to make as $2.
std::string benchFile(const std::string& name, const std::string& arguments, const std::string& then = "")
{
    const std::string path = "/tmp/zol-small-bench-" + std::to_string(::getpid()) + "-" + name;
    if (madeFiles().empty())
        std::atexit([] {
            for (const std::string& file : madeFiles()) std::remove(file.c_str());
        });
    madeFiles().push_back(path);
    const std::string made = then.empty() ? path : path + ".ppm";
    if (ZolTest::run(std::string("oiiotool ") + picture + " " + arguments + " -o " + made + " 2>&1") != 0 ||
        (!then.empty() && ZolTest::run("sh -c '" + then + "' sh " + made + " " + path + " 2>&1") != 0))
        std::fprintf(stderr, "ERROR: could not make %s\n", path.c_str());
    if (!then.empty()) std::remove(made.c_str());
    return path;
}

const std::string& rgbeFile()
{
    static const std::string path = benchFile("rle.hdr", "");
    return path;
}

const std::string& sgiFile()
{
    static const std::string path = benchFile("rle16.sgi", "-d uint16", "python3 " MAKE_RLE_SGI " \"$1\" \"$2\"");
    return path;
}

template <typename IO>
void readOurs(benchmark::State& state, const std::string& path)
{
    const IO io;
    for (auto _ : state)
    {
        ZolFB::FrameBuffer fb;
        io.readImage(fb, path, {});
        benchmark::DoNotOptimize(fb.pixels());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void readOpenImageIO(benchmark::State& state, const std::string& path, OIIO::TypeDesc type, size_t bytes)
{
    std::vector<unsigned char> pixels(size_t(width) * height * 3 * bytes);
    for (auto _ : state)
    {
        auto in = OIIO::ImageInput::open(path);
        if (!in || !in->read_image(0, 0, 0, 3, type, pixels.data()))
        {
            state.SkipWithError("OpenImageIO cannot read the file");
            break;
        }
        benchmark::DoNotOptimize(pixels.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * width * height);
}

void rgbeOurs(benchmark::State& state) { readOurs<ZolFB::IOrgbe>(state, rgbeFile()); }
void rgbeOpenImageIO(benchmark::State& state) { readOpenImageIO(state, rgbeFile(), OIIO::TypeDesc::FLOAT, 4); }
void sgiOurs(benchmark::State& state) { readOurs<ZolFB::IOsgi>(state, sgiFile()); }
void sgiOpenImageIO(benchmark::State& state) { readOpenImageIO(state, sgiFile(), OIIO::TypeDesc::UINT16, 2); }

} // namespace

BENCHMARK(rgbeOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(rgbeOpenImageIO)->Unit(benchmark::kMillisecond);
BENCHMARK(sgiOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(sgiOpenImageIO)->Unit(benchmark::kMillisecond);
