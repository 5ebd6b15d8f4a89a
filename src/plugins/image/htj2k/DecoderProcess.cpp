#include "DecoderProcess.h"

#include "DecoderJob.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>
#include <ZolIsolation/ProgramLocation.h>
#include <ZolIsolation/WorkerPool.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <system_error>

namespace ZolFB {
namespace HTJ2K {

namespace {

// What a decode may take besides the shared memory and OpenJPH's decoding
// state: OpenJPH's copy of the stream and its own fixed needs.
constexpr size_t fixedMemory = size_t(256) << 20;

// A decode's time: generous, for a slow or busy machine (OpenJPH decodes tens
// of millions of samples a second), yet a hang ends within seconds.
constexpr std::chrono::milliseconds fixedTime{2000};
constexpr double samplesPerMillisecond = 4000.0;

ZolIsolation::WorkerPool& decoders()
{
    static ZolIsolation::WorkerPool pool(ZolIsolation::programBeside(
        ZolIsolation::objectFolder(reinterpret_cast<const void*>(&decoders)), decoderProgramName));
    return pool;
}

} // namespace

void decodeInDecoderProcess(ojph::infile_base& input, ojph::si64 start, ojph::si64 end, const SampleImage& image,
                            ojph::ui64 stateBytes)
{
    const DecoderJob job{image.width, image.height, image.channels, image.sampleBytes};
    const size_t streamBytes = size_t(end - start);
    ZolIsolation::WorkerPool& pool = decoders();
    ZolIsolation::WorkerPool::Lease decoder = pool.lease();
    unsigned char* stream = nullptr;
    try
    {
        stream = decoder->prepare(streamBytes + 2, job.bytes());
    }
    catch (const std::system_error& error)
    {
        ZolExc::throwWith<IOException>("HTJ2K: no memory to share with the decoder: ", error.what());
    }
    // The stream as far as its last tile part, closed with EOC.
    input.seek(start, ojph::infile_base::OJPH_SEEK_SET);
    if (input.read(stream, streamBytes) != streamBytes) throw IOException("HTJ2K: truncated jpeg2000 image");
    stream[streamBytes] = 0xFF;
    stream[streamBytes + 1] = 0xD9;
    const size_t memory = fixedMemory + 2 * streamBytes + size_t(stateBytes);
    const auto time = fixedTime + std::chrono::milliseconds(std::int64_t(
                                      double(image.width) * image.height * image.channels / samplesPerMillisecond));
    // Rows are taken as the decoder reports them done, while it makes the rest.
    const unsigned char* samples = decoder->output();
    int copied = 0;
    const auto copyRows = [&](std::uint64_t done) {
        for (const int rows = int(std::min(done, std::uint64_t(image.height))); copied < rows; ++copied)
            std::memcpy(image.row<unsigned char>(copied), samples + size_t(copied) * job.rowBytes(), job.rowBytes());
    };
    ZolIsolation::WorkerProcess::Outcome outcome;
    try
    {
        outcome = decoder->run(&job, sizeof(job), memory, time, copyRows);
    }
    catch (const std::system_error& error)
    {
        ZolExc::throwWith<IOException>("HTJ2K: cannot start the decoder ", pool.program(), ": ", error.what());
    }
    if (outcome != ZolIsolation::WorkerProcess::Outcome::Done) throw IOException("HTJ2K: corrupt jpeg2000 image");
    copyRows(std::uint64_t(image.height));
}

} // namespace HTJ2K
} // namespace ZolFB
