/*
 * Builds frame buffers with repeatable pixels and compares two buffers plane by plane. Both makers
 * lay out a buffer and then run fillPattern over it with a fixed seed of their own, so two calls
 * with the same size give identical content. expectSamePlanes walks both plane chains in step.
 */
#include "QelFrameBuffers.h"

#include <gtest/gtest.h>

#include <cstring>

namespace QelImageTest {

using ZolFB::FrameBuffer;

void fillPattern(FrameBuffer& fb, unsigned seed)
{
    // The state carries on from plane to plane, so a second plane does not repeat the first. Seed
    // 0 starts at state 1.
    unsigned state = seed * 2654435761u + 1;
    for (FrameBuffer* plane = &fb; plane; plane = plane->nextPlane())
        for (size_t i = 0; i < plane->planeSize(); ++i)
        {
            // Unsigned arithmetic wraps by definition. The byte comes from bits 16 to 23 because
            // the low bits of such a generator repeat after very few steps.
            state = state * 1103515245u + 12345u;
            plane->pixels()[i] = static_cast<unsigned char>(state >> 16);
        }
}

std::unique_ptr<FrameBuffer> planarRGB8(int width, int height)
{
    auto fb = std::make_unique<FrameBuffer>();
    fb->restructurePlanar(width, height, {"R", "G", "B"}, FrameBuffer::UCHAR, FrameBuffer::TOPLEFT);
    fillPattern(*fb, 1);
    return fb;
}

std::unique_ptr<FrameBuffer> interleavedRGBA16(int width, int height)
{
    auto fb = std::make_unique<FrameBuffer>(width, height, 4, FrameBuffer::USHORT);
    fillPattern(*fb, 2);
    return fb;
}

void expectSamePlanes(const FrameBuffer& expected, const FrameBuffer& actual)
{
    // Must stop here on a mismatch: the loop advances a without testing it for null.
    ASSERT_EQ(actual.numPlanes(), expected.numPlanes());
    const FrameBuffer* a = &actual;
    for (const FrameBuffer* e = &expected; e; e = e->nextPlane(), a = a->nextPlane())
    {
        SCOPED_TRACE(e->channelNames().empty() ? "" : e->channelNames().front());
        EXPECT_EQ(a->width(), e->width());
        EXPECT_EQ(a->height(), e->height());
        EXPECT_EQ(a->dataType(), e->dataType());
        EXPECT_EQ(a->channelNames(), e->channelNames());
        EXPECT_EQ(a->orientation(), e->orientation());
        EXPECT_EQ(a->scanlinePadding(), e->scanlinePadding());
        EXPECT_EQ(a->extraScanlines(), e->extraScanlines());
        // Fatal because memcmp would otherwise read past the smaller plane.
        ASSERT_EQ(a->planeSize(), e->planeSize());
        EXPECT_EQ(std::memcmp(a->pixels(), e->pixels(), e->planeSize()), 0);
    }
}

} // namespace QelImageTest
