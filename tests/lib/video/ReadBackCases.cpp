/*
 * Supplies pixel formats paired with the exact bytes a cleared pixel must read back as, and drives
 * one such case through an asynchronous read-back. An entry's clear colour fills a fresh
 * framebuffer object, and its byte vector then serves as both the expected pixel and the stride
 * through the mapped buffer. The steps depend on their order: the object passes through
 * ReadingBack, FenceInserted, FenceWaited and Mapped before it is Idle again. A GL context must be
 * current throughout.
 */
#include "ReadBackCases.h"

#include <ZolGLF/GLFBO.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Emits the low bytesEach bytes of each value, lowest first, and drops the rest: 0x3400 with 2
// gives 00 34.
std::vector<uint8_t> littleEndian(std::initializer_list<uint32_t> values, int bytesEach)
{
    std::vector<uint8_t> out;
    for (uint32_t v : values)
        for (int i = 0; i < bytesEach; ++i) out.push_back(uint8_t(v >> (8 * i)));
    return out;
}

} // namespace

const std::vector<ReadBackCase>& readBackCases()
{
    // Rows of 3- and 6-byte pixels at odd widths are not multiples of 4 bytes.
    static const std::vector<ReadBackCase> cases = {
        {"RGB8", GL_RGB8, 8, 4, {10 / 255.f, 20 / 255.f, 30 / 255.f, 1}, {10, 20, 30}},
        {"RGB8 odd width", GL_RGB8, 7, 3, {10 / 255.f, 20 / 255.f, 30 / 255.f, 1}, {10, 20, 30}},
        {"RGBA8", GL_RGBA8, 5, 3, {10 / 255.f, 20 / 255.f, 30 / 255.f, 40 / 255.f}, {10, 20, 30, 40}},
        {"RGB16 odd width", GL_RGB16, 7, 2, {1000 / 65535.f, 2000 / 65535.f, 60000 / 65535.f, 1},
         littleEndian({1000, 2000, 60000}, 2)},
        {"RGB10_A2", GL_RGB10_A2, 6, 2, {100 / 1023.f, 200 / 1023.f, 300 / 1023.f, 2 / 3.f},
         littleEndian({100u << 22 | 200u << 12 | 300u << 2 | 2u}, 4)},
        {"RGBA16F", GL_RGBA16F, 3, 3, {0.25f, 0.5f, -1.5f, 2.0f}, littleEndian({0x3400, 0x3800, 0xBE00, 0x4000}, 2)},
    };
    return cases;
}

void expectReadBack(const ReadBackCase& c)
{
    using ZolGLF::GLFBO;
    // Colour channels missing from a format, such as alpha in RGB8, have no bytes in c.pixel.
    GLFBO fbo(size_t(c.width), size_t(c.height), c.internalFormat);
    fbo.newColorRenderBuffer();
    fbo.bind(GL_FRAMEBUFFER);
    glClearColor(c.clear[0], c.clear[1], c.clear[2], c.clear[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(fbo.readBackPixelSize(), c.pixel.size());

    fbo.initReadBack(GL_STREAM_READ);
    fbo.bind(GL_READ_FRAMEBUFFER);
    fbo.beginAsyncReadBack();
    EXPECT_EQ(fbo.state(), GLFBO::ReadingBack);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    GLint alignment = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    EXPECT_EQ(alignment, 4); // restored after the read
    fbo.insertFence();
    EXPECT_EQ(fbo.state(), GLFBO::FenceInserted);
    fbo.waitForFence(true);
    EXPECT_EQ(fbo.state(), GLFBO::FenceWaited);

    const auto* mapped = static_cast<const uint8_t*>(fbo.mapBuffer());
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(fbo.state(), GLFBO::Mapped);
    const size_t pixels = size_t(c.width) * size_t(c.height);
    size_t wrong = 0;
    // Pixels are expected without row padding: in the 7 pixel wide RGB8 case the second row starts
    // at byte 21, not 24.
    for (size_t i = 0; i < pixels; ++i)
        if (std::memcmp(mapped + i * c.pixel.size(), c.pixel.data(), c.pixel.size()) != 0) ++wrong;
    EXPECT_EQ(wrong, 0u) << "of " << pixels << " pixels";
    EXPECT_TRUE(fbo.unmapBuffer());
    EXPECT_EQ(fbo.state(), GLFBO::Idle);
    // A pack buffer left bound would make later glReadPixels calls take their pointer as an offset
    // into it.
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
}
