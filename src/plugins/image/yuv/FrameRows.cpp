#include "FrameRows.h"

#include <ZolExc/Throw.h>

#include <vector>

namespace ZolFB {
namespace YUV {

namespace {

// Splits one row of U Y V Y samples into the row's Y, U and V planes.
void unpackRow(const unsigned char* row, int width, unsigned char* y, unsigned char* u, unsigned char* v)
{
    for (int pair = 0; pair < width / 2; ++pair, row += 4)
    {
        u[pair] = row[0];
        y[2 * pair] = row[1];
        v[pair] = row[2];
        y[2 * pair + 1] = row[3];
    }
}

} // namespace

void readFrameRows(std::FILE* file, FrameBuffer& fb, const std::string& path)
{
    FrameBuffer* u = fb.nextPlane();
    FrameBuffer* v = u->nextPlane();
    std::vector<unsigned char> row(size_t(fb.width()) * 2);
    for (int i = 0; i < fb.height(); ++i)
    {
        if (std::fread(row.data(), 1, row.size(), file) != row.size())
            ZolExc::throwWith<IOException>("YUV: can't open file: ", path);
        unpackRow(row.data(), fb.width(), fb.scanline<unsigned char>(i), u->scanline<unsigned char>(i),
                  v->scanline<unsigned char>(i));
    }
}

} // namespace YUV
} // namespace ZolFB
