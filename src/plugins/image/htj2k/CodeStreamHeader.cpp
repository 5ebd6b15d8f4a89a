#include "CodeStreamHeader.h"

#include "MainHeaderScan.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <climits>

namespace ZolFB {
namespace HTJ2K {

CodeStreamHeader readCodeStreamHeader(ojph::codestream& codestream, ojph::infile_base& input)
{
    const MainHeaderScan scan = scanMainHeader(input, 0);
    const char* refusal = scan.invalidSiz      ? "HTJ2K: invalid image size header in jpeg2000 image"
                          : scan.truncated     ? "HTJ2K: truncated jpeg2000 image"
                          : scan.unfinished    ? "HTJ2K: invalid main header in jpeg2000 image"
                          : scan.invalidCoding ? "HTJ2K: invalid coding header in jpeg2000 image"
                                               : nullptr;
    if (refusal) throw IOException(refusal);
    codestream.read_headers(&input);
    const ojph::param_siz siz = codestream.access_siz();
    return {siz.get_recon_width(0), siz.get_recon_height(0), siz.get_num_components(), siz.get_bit_depth(0),
            siz.is_signed(0), scan.nonLinear, scan.tiles};
}

void checkComponentSizes(ojph::codestream& codestream, const std::string& where)
{
    const ojph::param_siz siz = codestream.access_siz();
    for (ojph::ui32 c = 0; c < siz.get_num_components(); ++c)
    {
        const ojph::ui32 width = siz.get_recon_width(c);
        const ojph::ui32 height = siz.get_recon_height(c);
        if (width > ojph::ui32(INT_MAX) || height > ojph::ui32(INT_MAX))
        {
            ZolExc::throwWith<UnsupportedException>("HTJ2K: unsupported size ", width, " x ", height, " of component ",
                                                    c, " in ", where);
        }
    }
}

} // namespace HTJ2K
} // namespace ZolFB
