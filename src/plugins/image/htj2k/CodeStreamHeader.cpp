#include "CodeStreamHeader.h"

#include "MainHeaderScan.h"

#include <ZolFB/Exception.h>

#include <climits>

namespace ZolFB {

CodeStreamHeader readCodeStreamHeader(ojph::codestream& codestream, ojph::infile_base& input)
{
    const MainHeaderScan scan = scanMainHeader(input, 0);
    if (scan.invalidSiz)
    {
        IOException e("");
        e << "HTJ2K: invalid image size header in jpeg2000 image";
        throw e;
    }
    codestream.read_headers(&input);
    const ojph::param_siz siz = codestream.access_siz();
    return {siz.get_recon_width(0), siz.get_recon_height(0), siz.get_num_components(), siz.get_bit_depth(0),
            siz.is_signed(0), scan.nonLinear};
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
            UnsupportedException e("");
            e << "HTJ2K: unsupported size " << width << " x " << height << " of component " << c << " in "
              << where;
            throw e;
        }
    }
}

} // namespace ZolFB
