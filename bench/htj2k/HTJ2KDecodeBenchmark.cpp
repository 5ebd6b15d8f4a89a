// What decoding in the decoder process costs against decoding in this one:
// a 1920 x 1080 10-bit RGB code stream (made with ojph_compress, lossless and
// lossy) decoded into a new frame buffer, either by OpenJPH here (what the
// decoder program runs) or through decodeHTJ2K, which checks the headers here
// and decodes in the reused decoder process. Time is wall-clock, as the work
// is in another process; the decoder process's own processor time per decode
// is the counter "decoder CPU ms" (add it to the CPU column for the whole
// cost, which a busy machine shows better than the wall clock).
#include <HTJ2K/DecodeHTJ2K.h>
#include <HTJ2K/DecodeSamples.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <dirent.h>
#include <unistd.h>

namespace {

using Bytes = std::vector<unsigned char>;
using ZolFB::FrameBuffer;

const int width = 1920, height = 1080;

// A camera-like picture: smooth gradients with a little noise, 10 bits.
Bytes netpbm()
{
    const std::string header = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n1023\n";
    Bytes bytes(header.begin(), header.end());
    std::mt19937 random(7);
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
            {
                const int value = std::clamp((x * (c + 1) / 4 + y / 2 + noise(random)) % 1024, 0, 1023);
                bytes.push_back(static_cast<unsigned char>(value >> 8));
                bytes.push_back(static_cast<unsigned char>(value));
            }
    return bytes;
}

// The code stream for `lossy` (0 or 1), made once per run.
const Bytes& stream(int lossy)
{
    static const std::vector<Bytes> streams = [] {
        const std::string base = "/tmp/zol-htj2k-bench-" + std::to_string(::getpid());
        const Bytes source = netpbm();
        std::ofstream(base + ".ppm", std::ios::binary).write(reinterpret_cast<const char*>(source.data()),
                                                              std::streamsize(source.size()));
        std::vector<Bytes> made;
        for (const char* arguments : {"-reversible true", "-qstep 0.004"})
        {
            const std::string command = "ojph_compress -i " + base + ".ppm -o " + base + ".j2c " + arguments +
                                        " > /dev/null 2>&1";
            if (std::system(command.c_str()) != 0) std::abort();
            std::ifstream in(base + ".j2c", std::ios::binary);
            made.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        std::remove((base + ".ppm").c_str());
        std::remove((base + ".j2c").c_str());
        return made;
    }();
    return streams[size_t(lossy)];
}

// Processor time, in milliseconds, that this process's decoder processes
// (children named htj2k-decoder) have used so far.
double decoderMilliseconds()
{
    double ticks = 0;
    DIR* processes = opendir("/proc");
    while (const dirent* entry = readdir(processes))
    {
        std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
        std::string pid, name, state;
        long parent = 0;
        if (!(stat >> pid >> name >> state >> parent) || parent != getpid() || name != "(htj2k-decoder)") continue;
        std::string field;
        for (int skip = 0; skip < 9; ++skip) stat >> field; // to utime, the 14th field
        double user = 0, system = 0;
        stat >> user >> system;
        ticks += user + system;
    }
    closedir(processes);
    return ticks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

void inThisProcess(benchmark::State& state)
{
    const Bytes& codeStream = stream(int(state.range(0)));
    for (auto _ : state)
    {
        FrameBuffer fb(width, height, 3, FrameBuffer::USHORT, nullptr, nullptr, FrameBuffer::NATURAL);
        ZolFB::HTJ2K::decodeSamples(codeStream.data(), codeStream.size(),
                             {fb.pixels(), width, height, 3, 2, fb.scanlineSize()});
        benchmark::DoNotOptimize(fb.pixels());
    }
    state.counters["stream MB"] = double(codeStream.size()) / 1e6;
}

void inTheDecoderProcess(benchmark::State& state)
{
    const Bytes& codeStream = stream(int(state.range(0)));
    const double decoderBefore = decoderMilliseconds();
    for (auto _ : state)
    {
        ojph::mem_infile input;
        input.open(codeStream.data(), codeStream.size());
        std::unique_ptr<FrameBuffer> fb(ZolFB::decodeHTJ2K(&input, nullptr));
        benchmark::DoNotOptimize(fb->pixels());
    }
    state.counters["stream MB"] = double(codeStream.size()) / 1e6;
    state.counters["decoder CPU ms"] = (decoderMilliseconds() - decoderBefore) / double(state.iterations());
}

} // namespace

BENCHMARK(inThisProcess)->ArgName("lossy")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(inTheDecoderProcess)->ArgName("lossy")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);
