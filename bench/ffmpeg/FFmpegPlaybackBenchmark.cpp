// Playing 1080p movies through the FFmpeg movie plug-in frame by frame,
// against the ffmpeg tool decoding the same file with the same decoder thread
// count (timed in the same run), random seeks, and the memory of a long play.
#include "BenchPlugin.h"

#include <ZolTest/TempDir.h>
#include <ZolMovie/MovieIO.h>
#include <ZolMovie/MovieReader.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {

using Bench::frames;
using Bench::plugin;
using Bench::run;
using Bench::threads;

// 10 s of moving test pattern at 1080p, 24 frames a second (H.264: a key
// frame every second).
const std::string& movie(const std::string& kind)
{
    static ZolTest::TempDir dir;
    static std::map<std::string, std::string> made;
    auto found = made.find(kind);
    if (found != made.end()) return found->second;
    const std::string path = dir.file(kind == "h264" ? "h264.mp4" : "prores.mov");
    const std::string codec =
        kind == "h264" ? "-c:v libx264 -preset fast -bf 3 -g 24 -pix_fmt yuv420p" : "-c:v prores_ks -profile:v 2";
    run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=24 -frames:v " +
        std::to_string(frames) + " " + codec + " " + path);
    return made[kind] = path;
}

std::unique_ptr<ZolMovie::MovieReader> open(const std::string& path)
{
    std::unique_ptr<ZolMovie::MovieReader> reader(plugin().io->movieReader());
    reader->open(path);
    return reader;
}

using PictureCache = std::deque<std::unique_ptr<ZolFB::FrameBuffer>>;

void readFrame(ZolMovie::MovieReader& reader, int frame, PictureCache* cache = nullptr, size_t cached = 0)
{
    ZolMovie::Movie::ReadRequest request;
    request.frame = frame;
    ZolMovie::Movie::FrameBufferVector pictures;
    reader.imagesAtFrame(request, pictures);
    for (ZolFB::FrameBuffer* p : pictures)
    {
        std::unique_ptr<ZolFB::FrameBuffer> picture(p);
        if (!cache) continue;
        cache->push_back(std::move(picture));
        while (cache->size() > cached) cache->pop_front();
    }
}

double toolSeconds(const std::string& path)
{
    const auto start = std::chrono::steady_clock::now();
    run("ffmpeg -nostdin -v error -threads " + std::to_string(threads) + " -i " + path + " -f null -");
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

long residentKiB()
{
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// One iteration: open the movie and play every frame in order, each picture
// deleted at once (range(0) = 0) or kept in a cache of the last range(0)
// pictures as a player keeps them. The tool's time for the same file is taken
// after the loop, in the same run.
void BM_SequentialPlayback(benchmark::State& state, const std::string& kind)
{
    const std::string& path = movie(kind);
    plugin(); // loaded before the clock starts
    const size_t cached = size_t(state.range(0));
    for (auto _ : state)
    {
        auto reader = open(path);
        PictureCache cache;
        for (int f = reader->info().start; f <= reader->info().end; ++f)
            readFrame(*reader, f, cached ? &cache : nullptr, cached);
    }
    double tool = 1e300;
    for (int i = 0; i < 3; ++i) tool = std::min(tool, toolSeconds(path));
    state.counters["reader_fps"] =
        benchmark::Counter(double(frames) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["tool_fps"] = frames / tool;
}

// One iteration: one request for a frame chosen at random on an open reader.
void BM_RandomSeek(benchmark::State& state, const std::string& kind)
{
    auto reader = open(movie(kind));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pick(reader->info().start, reader->info().end);
    for (auto _ : state) readFrame(*reader, pick(random));
}

// Plays the movie three times through one reader: resident memory after the
// first pass and after the third.
void BM_MemoryOverLongPlay(benchmark::State& state)
{
    for (auto _ : state)
    {
        auto reader = open(movie("h264"));
        long afterFirst = 0;
        for (int pass = 0; pass < 3; ++pass)
        {
            for (int f = reader->info().start; f <= reader->info().end; ++f) readFrame(*reader, f);
            if (pass == 0) afterFirst = residentKiB();
        }
        state.counters["rss_after_pass1_MiB"] = afterFirst / 1024.0;
        state.counters["rss_after_pass3_MiB"] = residentKiB() / 1024.0;
    }
}

BENCHMARK_CAPTURE(BM_SequentialPlayback, h264, std::string("h264"))
    ->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_SequentialPlayback, prores, std::string("prores"))
    ->Arg(0)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_RandomSeek, h264, std::string("h264"))
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK_CAPTURE(BM_RandomSeek, prores, std::string("prores"))
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_MemoryOverLongPlay)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace
