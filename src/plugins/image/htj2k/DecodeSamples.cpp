/*
 * Decodes a whole in-memory code stream into a caller's image, one component line at a time, with
 * LineStore placing the lines and counting finished rows. Failures leave as exceptions, possibly
 * with the image partly written.
 */
#include "HTJ2K/DecodeSamples.h"

#include "LineStore.h"
#include "SampleDepth.h"

#include <HTJ2K/OpenJPH.h>

#include <stdexcept>

namespace ZolFB {
namespace HTJ2K {

namespace {

// Rows between reports of the rows done: a few dozen reports for a picture.
constexpr int reportEvery = 64;

} // namespace

void decodeSamples(const unsigned char* stream, size_t size, const SampleImage& image,
                   const std::function<void(int)>& rowsDone)
{
    ojph::mem_infile input;
    input.open(stream, size);
    ojph::codestream codestream;
    codestream.read_headers(&input);
    const ojph::param_siz siz = codestream.access_siz();
    const ojph::ui32 bitDepth = siz.get_bit_depth(0);
    const SampleDepth depth = sampleDepth(bitDepth);
    // Compared before any line is stored, because the image's memory was sized from the caller's
    // shape and not from this stream.
    if (siz.get_recon_width(0) != ojph::ui32(image.width) || siz.get_recon_height(0) != ojph::ui32(image.height) ||
        siz.get_num_components() != ojph::ui32(image.channels) || depth.sampleBytes != image.sampleBytes)
        throw std::runtime_error("code stream shape differs from the image's");
    codestream.create();
    LineStore lines(codestream, image, depth.shift, bitDepth);
    int reported = 0;
    for (ojph::ui64 n = lines.lineCount(); n > 0; --n)
    {
        ojph::ui32 component = 0;
        const ojph::line_buf* line = codestream.pull(component);
        if (!line) throw std::runtime_error("decoder returned fewer lines than the image has");
        lines.store(component, *line);
        // Reports come at least 64 rows apart and the last rows may go unreported:
        // decodeInDecoderProcess copies whatever remains once the job is done.
        if (rowsDone && lines.rowsDone() >= reported + reportEvery) rowsDone(reported = lines.rowsDone());
    }
}

} // namespace HTJ2K
} // namespace ZolFB
