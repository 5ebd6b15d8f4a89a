// Reading a 1920 x 1080 RGBA8 frame back to the CPU, frame after frame: each
// frame is cleared, then its pixels are used on the CPU (every cache line
// read). The frame-buffer object's asynchronous path (pixel-pack buffer and
// fence, pipelined one frame: frame k is read while frame k - 1 is mapped and
// used in place) against a plain glReadPixels into host memory, in the same
// context, the two interleaved at random over repetitions. Both draw into one
// colour buffer: a second one would only double the memory a frame passes
// through.
#include <ZolGLF/GLFBO.h>
#include <ZolTest/HeadlessGL.h>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

using ZolGLF::GLFBO;

const size_t width = 1920, height = 1080, frameBytes = width * height * 4;

ZolTest::HeadlessGL& context()
{
    static ZolTest::HeadlessGL gl;
    return gl;
}

// An object with its own pixel-pack buffer, drawing into a new colour buffer
// or into that of `shared`.
std::unique_ptr<GLFBO> newFrame(const GLFBO* shared = nullptr)
{
    auto fbo = std::make_unique<GLFBO>(width, height, GL_RGBA8);
    if (shared) fbo->attachColorRenderBuffer(shared->colorID(0));
    else fbo->newColorRenderBuffer();
    fbo->initReadBack(GL_STREAM_READ);
    return fbo;
}

void clearFrame(const GLFBO& fbo, size_t frame)
{
    fbo.bind(GL_FRAMEBUFFER);
    glClearColor(float(frame % 255) / 255.0f, 0.25f, 0.5f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Reads one byte of every 64-byte cache line.
uint64_t useFrame(const uint8_t* pixels)
{
    uint64_t sum = 0;
    for (size_t i = 0; i < frameBytes; i += 64) sum += pixels[i];
    return sum;
}

void startReadBack(const GLFBO& fbo)
{
    fbo.bind(GL_READ_FRAMEBUFFER);
    fbo.beginAsyncReadBack();
    fbo.insertFence();
}

uint64_t finishReadBack(const GLFBO& fbo)
{
    fbo.waitForFence(true);
    const auto* pixels = static_cast<const uint8_t*>(fbo.mapBuffer());
    const uint64_t sum = pixels ? useFrame(pixels) : 0;
    fbo.unmapBuffer();
    return sum;
}

void asyncReadBack(benchmark::State& state)
{
    context();
    // Two pixel-pack buffers over one colour buffer: GL reads frame k into
    // its buffer before frame k + 1 is drawn over it.
    const std::unique_ptr<GLFBO> drawn = newFrame();
    const std::unique_ptr<GLFBO> other = newFrame(drawn.get());
    const GLFBO* frames[2] = {drawn.get(), other.get()};
    size_t frame = 0;
    clearFrame(*frames[0], frame);
    startReadBack(*frames[0]);
    // Draws and starts reading the next frame, then uses the one before.
    const auto nextFrame = [&] {
        ++frame;
        clearFrame(*frames[frame % 2], frame);
        startReadBack(*frames[frame % 2]);
        return finishReadBack(*frames[(frame - 1) % 2]);
    };
    // Two untimed frames first, so both buffers' pages are in place as the
    // plain path's host memory is.
    nextFrame();
    nextFrame();
    for (auto _ : state) benchmark::DoNotOptimize(nextFrame());
    finishReadBack(*frames[frame % 2]);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frameBytes));
}

void plainReadPixels(benchmark::State& state)
{
    context();
    const std::unique_ptr<GLFBO> fbo = newFrame();
    std::vector<uint8_t> host(frameBytes);
    size_t frame = 0;
    clearFrame(*fbo, frame);
    fbo->bind(GL_READ_FRAMEBUFFER);
    glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, host.data());
    for (auto _ : state)
    {
        clearFrame(*fbo, ++frame);
        fbo->bind(GL_READ_FRAMEBUFFER);
        glReadPixels(0, 0, GLsizei(width), GLsizei(height), GL_RGBA, GL_UNSIGNED_BYTE, host.data());
        benchmark::DoNotOptimize(useFrame(host.data()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frameBytes));
}

} // namespace

BENCHMARK(asyncReadBack)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(plainReadPixels)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(9)->ReportAggregatesOnly(true);

// The two paths take turns (random interleaving of the repetitions) unless
// the command line says otherwise.
int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave.data());
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
