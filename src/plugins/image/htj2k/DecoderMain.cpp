// The HTJ2K decoder program: decodes the code streams the plug-ins hand it,
// apart from the host, so that damage only decoding meets (OpenJPH's
// assertions, overruns, endless loops, sizes it trusts) cannot harm the host.
#include "DecoderJob.h"

#include <HTJ2K/DecodeSamples.h>
#include <ZolIsolation/ServeJobs.h>

#include <cstring>

namespace {

bool decode(const ZolIsolation::Job& job)
{
    ZolFB::HTJ2K::DecoderJob shape;
    std::memcpy(&shape, job.parameters, sizeof(shape));
    // The host sized the output for the shape; the shape is checked against
    // the stream's own before a sample is written.
    if (shape.width < 1 || shape.height < 1 || shape.channels < 1 || shape.channels > 16384 ||
        (shape.sampleBytes != 1 && shape.sampleBytes != 2) || shape.bytes() / shape.rowBytes() != size_t(shape.height) ||
        shape.bytes() != job.outputBytes)
        return false;
    ZolFB::HTJ2K::decodeSamples(job.input, job.inputBytes, shape.over(job.output),
                         [&](int rows) { job.report(std::uint64_t(rows)); });
    return true;
}

} // namespace

int main(int argc, char** argv) { return ZolIsolation::serveJobs(argc, argv, decode); }
