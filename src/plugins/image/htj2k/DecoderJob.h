#ifndef ZOL_HTJ2K_DECODERJOB_H
#define ZOL_HTJ2K_DECODERJOB_H

#include <HTJ2K/SampleImage.h>

#include <ZolIsolation/JobProtocol.h>

#include <cstdint>

namespace ZolFB {
namespace HTJ2K {

// The name of the HTJ2K decoder program, installed beside the plug-ins.
constexpr const char* decoderProgramName = "htj2k-decoder";

// What the decoder process is told besides the code stream (its job's input):
// the shape of the samples it writes (its job's output), rows packed.
struct DecoderJob
{
    std::int32_t width;
    std::int32_t height;
    std::int32_t channels;
    std::int32_t sampleBytes;

    size_t rowBytes() const { return size_t(width) * size_t(channels) * size_t(sampleBytes); }
    size_t bytes() const { return rowBytes() * size_t(height); }
    SampleImage over(unsigned char* pixels) const { return {pixels, width, height, channels, sampleBytes, rowBytes()}; }
};
static_assert(sizeof(DecoderJob) <= ZolIsolation::jobParameterBytes, "a decoder job fits a job's parameters");

} // namespace HTJ2K
} // namespace ZolFB

#endif
