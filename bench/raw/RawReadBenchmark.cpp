// Reading a 1920 x 1080 Bayer DNG through fmt_raw beside LibRaw's own
// open_file, unpack, dcraw_process and dcraw_make_mem_image, in the same run.
#include <RAW/IOraw.h>

#include <ZolTest/DngFile.h>
#include <ZolTest/TempDir.h>

#include <benchmark/benchmark.h>
#include <libraw.h>

#include <memory>

namespace {

const std::string& dngPath()
{
    static const ZolTest::TempDir dir;
    static const std::string path = [] {
        const std::string p = dir.file("picture.dng");
        ZolTest::Dng dng;
        dng.width = 1920;
        dng.height = 1080;
        ZolTest::makeDng(p, dng);
        return p;
    }();
    return path;
}

void readOurs(benchmark::State& state)
{
    const ZolFB::IOraw io(-1, -1.0, "sRGB", false);
    const std::string& path = dngPath();
    for (auto _ : state)
    {
        ZolFB::FrameBuffer fb;
        io.readImage(fb, path, {});
        benchmark::DoNotOptimize(fb.pixels());
    }
}

void readLibRaw(benchmark::State& state)
{
    const std::string& path = dngPath();
    for (auto _ : state)
    {
        auto raw = std::make_unique<LibRaw>(0);
        raw->imgdata.params.use_camera_wb = 1;
        raw->imgdata.params.output_bps = 16;
        raw->imgdata.params.gamm[0] = raw->imgdata.params.gamm[1] = 1.0;
        raw->imgdata.params.adjust_maximum_thr = 0.0f;
        raw->imgdata.params.no_auto_bright = 1;
        raw->open_file(path.c_str());
        raw->unpack();
        raw->dcraw_process();
        int error = 0;
        libraw_processed_image_t* image = raw->dcraw_make_mem_image(&error);
        benchmark::DoNotOptimize(image);
        LibRaw::dcraw_clear_mem(image);
        raw->recycle();
    }
}

} // namespace

BENCHMARK(readOurs)->Unit(benchmark::kMillisecond);
BENCHMARK(readLibRaw)->Unit(benchmark::kMillisecond);
