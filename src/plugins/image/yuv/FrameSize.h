#ifndef ZOL_YUV_FRAMESIZE_H
#define ZOL_YUV_FRAMESIZE_H

#include <cstdint>
#include <string>

namespace ZolFB {
namespace YUV {

// A headerless 4:2:2 frame's size, known only from its file's length.
struct FrameSize
{
    int width = 0;
    int height = 0;
};

// The size of the frame a file of `fileSize` bytes holds; throws
// ZolFB::IOException "YUV: Unsupported file size: " and the size for any
// length that is not one of the six known frames.
FrameSize frameSizeOf(uint64_t fileSize);

// The length of the file at `path`; throws ZolFB::IOException "YUV: can't
// open file: " and the path when it cannot be queried.
uint64_t fileSizeOf(const std::string& path);

} // namespace YUV
} // namespace ZolFB

#endif
