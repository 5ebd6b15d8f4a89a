/*
 * Identifies a raw frame purely by its file's byte count, which must match a fixed table exactly.
 */
#include "FrameSize.h"

#include <ZolExc/Throw.h>
#include <ZolFB/Exception.h>

#include <sys/stat.h>

namespace ZolFB {
namespace YUV {

FrameSize frameSizeOf(uint64_t fileSize)
{
    // Two bytes per pixel give each count: 720 x 486 x 2 = 699840. A new size must not repeat a
    // count.
    static const struct
    {
        uint64_t bytes;
        FrameSize size;
    } known[] = {{622080, {640, 486}},  {691200, {720, 480}},   {699840, {720, 486}},
                 {737280, {720, 512}}, {1843200, {1280, 720}}, {4147200, {1920, 1080}}};
    for (const auto& k : known)
        if (k.bytes == fileSize) return k.size;
    ZolExc::throwWith<IOException>("YUV: Unsupported file size: ", fileSize);
}

uint64_t fileSizeOf(const std::string& path)
{
    struct stat status;
    if (::stat(path.c_str(), &status) != 0) ZolExc::throwWith<IOException>("YUV: can't open file: ", path);
    return uint64_t(status.st_size);
}

} // namespace YUV
} // namespace ZolFB
