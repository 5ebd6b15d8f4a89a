// Writing 240 frames of 1080p (24 distinct pictures, cycled, held in memory in
// the format the writer asks for) through the FFmpeg movie writer with mjpeg
// and libx264, against the ffmpeg tool encoding the same pictures from a raw
// file (looped) with the same codec, pixel format, quality or preset, bicubic
// scaling and thread count, timed in the same run.
#include "BenchPlugin.h"

#include <ZolMovie/Movie.h>
#include <ZolMovie/MovieWriter.h>
#include <ZolTest/TempDir.h>
#include <benchmark/benchmark.h>
#include <chrono>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

using Bench::frames;
using Bench::plugin;
using Bench::run;
using Bench::threads;

const int width = 1920;
const int height = 1080;
const int distinct = 24;
const size_t pictureBytes = size_t(width) * height * 4;

// The pictures as 8-bit RGBA, made once by the ffmpeg tool: in a raw file for
// the tool and in memory for the writer.
struct Pictures
{
    Pictures()
    {
        run("ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1920x1080:rate=24 -frames:v " +
            std::to_string(distinct) + " -pix_fmt rgba -f rawvideo " + raw);
        std::ifstream in(raw, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (bytes.size() != pictureBytes * distinct) throw std::runtime_error("short picture file " + raw);
    }
    ZolTest::TempDir dir;
    std::string raw = dir.file("pictures.rgba");
    std::vector<unsigned char> bytes;
};

Pictures& pictures()
{
    static Pictures p;
    return p;
}

// A source that hands out the pictures in memory, cycled, without copying them.
class MemoryMovie : public ZolMovie::Movie
{
  public:
    MemoryMovie()
    {
        m_info.width = m_info.uncropWidth = width;
        m_info.height = m_info.uncropHeight = height;
        m_info.numChannels = 4;
        m_info.dataType = ZolFB::FrameBuffer::UCHAR;
        m_info.orientation = ZolFB::FrameBuffer::TOPLEFT;
        m_info.start = 1;
        m_info.end = frames;
        m_info.fps = 24.0f;
        m_info.video = true;
    }

    void imagesAtFrame(const ReadRequest& request, FrameBufferVector& buffers) override
    {
        static const ZolFB::FrameBuffer::StringVector names{"R", "G", "B", "A"};
        unsigned char* pixels = pictures().bytes.data() + size_t((request.frame - 1) % distinct) * pictureBytes;
        buffers.push_back(new ZolFB::FrameBuffer(width, height, 4, ZolFB::FrameBuffer::UCHAR, pixels, &names,
                                                 ZolFB::FrameBuffer::TOPLEFT));
    }
    void identifiersAtFrame(const ReadRequest& request, StringVector& ids) override
    {
        ids.push_back(std::to_string(request.frame));
    }
};

struct Encoder
{
    const char* codec;
    ZolMovie::Movie::StringPairVector parameters; // the writer's request
    const char* tool;                             // the tool's output options
};

// mjpeg: the writer's default quality 0.9 gives the encoder's finest scale, 2,
// as -q:v 2 does.
const Encoder mjpeg{"mjpeg", {}, "-c:v mjpeg -pix_fmt yuvj420p -q:v 2"};
const Encoder x264{"libx264", {{"vc:preset", "medium"}}, "-c:v libx264 -pix_fmt yuv420p -preset medium"};

double seconds(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double toolSeconds(const Encoder& encoder, const std::string& out)
{
    const auto start = std::chrono::steady_clock::now();
    run("ffmpeg -nostdin -v error -y -f rawvideo -pix_fmt rgba -s 1920x1080 -r 24 -stream_loop " +
        std::to_string(frames / distinct - 1) + " -i " + pictures().raw + " -threads " + std::to_string(threads) +
        " -sws_flags bicubic " + encoder.tool + " -frames:v " + std::to_string(frames) + " " + out);
    return seconds(start);
}

// One iteration: open a writer and write the 240 frames to a QuickTime file,
// then the tool encodes the same frames; the two alternate so that both meet
// the same load on the machine, and the best run of each counts.
void BM_WriteMovie(benchmark::State& state, const Encoder& encoder)
{
    pictures();
    plugin();
    ZolTest::TempDir dir;
    MemoryMovie source;
    ZolMovie::Movie::WriteRequest request;
    request.videoCodec = encoder.codec;
    request.parameters = encoder.parameters;
    request.threads = threads;
    double writer = 1e300, tool = 1e300;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::unique_ptr<ZolMovie::MovieWriter> movieWriter(plugin().io->movieWriter());
        movieWriter->open(source.info(), dir.file("writer.mov"), request);
        movieWriter->write(&source);
        writer = std::min(writer, seconds(start));
        tool = std::min(tool, toolSeconds(encoder, dir.file("tool.mov")));
    }
    state.counters["writer_fps"] = frames / writer;
    state.counters["tool_fps"] = frames / tool;
    state.counters["ratio"] = tool / writer;
}

BENCHMARK_CAPTURE(BM_WriteMovie, mjpeg, mjpeg)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_WriteMovie, libx264, x264)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace
