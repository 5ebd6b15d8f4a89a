/*
 * Turns the scan of a main header into either an exception or a filled CodeStreamHeader, and
 * separately rejects components too large for int sizes. decodeHTJ2K calls both before it
 * allocates a frame buffer, and its narrowing of width and height to int relies on the second.
 */
#include "CodeStreamHeader.h"

#include "MainHeaderScan.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <climits>

namespace ZolFB {
namespace HTJ2K {

CodeStreamHeader readCodeStreamHeader(ojph::infile_base& input)
{
    const MainHeaderScan scan = scanMainHeader(input, 0);
    // The first flag set picks the text, so a header with a bad SIZ that is also truncated is
    // reported for its SIZ.
    const char* refusal = scan.invalidSiz      ? "HTJ2K: invalid image size header in jpeg2000 image"
                          : scan.truncated     ? "HTJ2K: truncated jpeg2000 image"
                          : scan.unfinished    ? "HTJ2K: invalid main header in jpeg2000 image"
                          : scan.invalidCoding ? "HTJ2K: invalid coding header in jpeg2000 image"
                                               : nullptr;
    if (refusal) throw IOException(refusal);
    // Tested after the refusals: a damaged header gives an IOException even when it also uses
    // something unsupported.
    const char* unsupported = scan.derivedQuantisation ? "HTJ2K: unsupported quantisation in jpeg2000 image"
                              : scan.unsupportedCoding   ? unsupportedCodingOption
                                                         : nullptr;
    if (unsupported) throw UnsupportedException(unsupported);
    const ImageGrid::Component& first = scan.grid.components[0];
    return {scan.grid.componentWidth(0),
            scan.grid.componentHeight(0),
            ojph::ui32(scan.grid.components.size()),
            first.bitDepth,
            first.isSigned,
            scan.nonLinear,
            scan.coding,
            scan.grid};
}

void checkComponentSizes(const CodeStreamHeader& header, const std::string& where)
{
    for (size_t c = 0; c < header.grid.components.size(); ++c)
    {
        const ojph::ui32 width = header.grid.componentWidth(c);
        const ojph::ui32 height = header.grid.componentHeight(c);
        // 2147483648 is one past INT_MAX and has no int value. Each component is tested because
        // sizes can differ with sampling.
        if (width > ojph::ui32(INT_MAX) || height > ojph::ui32(INT_MAX))
        {
            ZolExc::throwWith<UnsupportedException>("HTJ2K: unsupported size ", width, " x ", height, " of component ",
                                                    c, " in ", where);
        }
    }
}

} // namespace HTJ2K
} // namespace ZolFB
