/*
 * Turns the fixed-size binary record at the file's current position into named camera attributes
 * on a frame buffer. The two leading bytes decide between the long and the short form, and both
 * end up in one zero-filled buffer with the same offsets, so the attribute code does not need to
 * know which was read. The attributes are set after the whole record has been read, so a short
 * file throws without adding a single one.
 */
#include "RenderInfo.h"

#include <ZolExc/Throw.h>
#include <ZolMath/Mat44.h>
#include <ZolMath/Vec2.h>

#include <cerrno>
#include <cstring>

namespace ZolFB {
namespace RLA {

namespace {

// The record, little-endian, in its long form; the short form lacks the
// leading version and the region.
constexpr size_t longRecord = 260;
constexpr size_t shortRecord = 244;
constexpr int longVersion = 1000;

struct Record
{
    unsigned char bytes[longRecord] = {};

    int32_t int32(size_t at) const
    {
        return int32_t(uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
                       uint32_t(bytes[at + 3]) << 24);
    }
    float float32(size_t at) const
    {
        // The bits are copied rather than cast through a pointer, which keeps the conversion
        // within the aliasing rules.
        const uint32_t bits = uint32_t(int32(at));
        float v;
        std::memcpy(&v, &bits, 4);
        return v;
    }
    // Four rows of three floats, completed to an affine 4 x 4 matrix.
    ZolMath::Mat44<float> matrix(size_t at) const
    {
        ZolMath::Mat44<float> m;
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column) m[row][column] = float32(at + size_t(row * 12 + column * 4));
        return m;
    }
};

[[noreturn]] void failed(const std::string& path)
{
    ZolExc::throwWith<IOException>("RLA: ", errno ? std::strerror(errno) : "unexpected end of file", ": ", path);
}

} // namespace

void readRenderInfo(std::FILE* file, FrameBuffer& fb, const std::string& path)
{
    Record r;
    // Cleared first because a plain end of file need not set errno; a stale value would make
    // failed() report an unrelated error.
    errno = 0;
    unsigned char version[2];
    if (std::fread(version, 1, 2, file) != 2) failed(path);
    if ((version[0] | version[1] << 8) == longVersion)
    {
        if (std::fread(r.bytes, 1, longRecord, file) != longRecord) failed(path);
    }
    else
    {
        // In the short form the two bytes just tested are the record's own first bytes, so they
        // are put back and 242 more complete the 244. The region at 244 to 259 stays zero and is
        // reported as "0, 0 - 0, 0".
        std::memcpy(r.bytes, version, 2);
        if (std::fread(r.bytes + 2, 1, shortRecord - 2, file) != shortRecord - 2) failed(path);
    }
    fb.newAttribute("RLA/BRQ/projectionType", r.int32(0) == 0 ? "Perspective" : "Orthographic");
    fb.newAttribute("RLA/BRQ/projScale", ZolMath::Vec2<float>(r.float32(4), r.float32(8)));
    fb.newAttribute("RLA/BRQ/origin", ZolMath::Vec2<float>(r.float32(12), r.float32(16)));
    fb.newAttribute("RLA/BRQ/fieldRender", r.int32(20) == 0 ? "No" : r.int32(24) ? "Odd" : "Even");
    fb.newAttribute("RLA/BRQ/renderTime", std::to_string(r.int32(28)) + " " + std::to_string(r.int32(32)));
    fb.newAttribute("RLA/BRQ/worldToCam(t0)", r.matrix(36));
    fb.newAttribute("RLA/BRQ/camToWorld(t0)", r.matrix(140));
    fb.newAttribute("RLA/BRQ/region", std::to_string(r.int32(244)) + ", " + std::to_string(r.int32(248)) + " - " +
                                          std::to_string(r.int32(252)) + ", " + std::to_string(r.int32(256)));
}

} // namespace RLA
} // namespace ZolFB
