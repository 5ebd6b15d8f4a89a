#ifndef QELIMAGE_TEST_QELFRAMEBUFFERS_H
#define QELIMAGE_TEST_QELFRAMEBUFFERS_H

// Frame buffers for the fmt_qel tests, with pixels no two places share, and
// the comparison of what was written with what was read.

#include <ZolFB/FrameBuffer.h>

#include <memory>

namespace QelImageTest {

// Planes R, G and B of 8-bit pixels.
std::unique_ptr<ZolFB::FrameBuffer> planarRGB8(int width, int height);
// One interleaved RGBA plane of 16-bit pixels.
std::unique_ptr<ZolFB::FrameBuffer> interleavedRGBA16(int width, int height);
// Fills every byte of every plane's memory with a pattern from `seed`.
void fillPattern(ZolFB::FrameBuffer& fb, unsigned seed);

// Expects the same planes (shape, type, channels, orientation, memory).
void expectSamePlanes(const ZolFB::FrameBuffer& expected, const ZolFB::FrameBuffer& actual);

} // namespace QelImageTest

#endif
