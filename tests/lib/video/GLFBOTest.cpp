// Frame-buffer objects on a real context: attachments, storage, completeness,
// blits, the asynchronous read-back and the external read-back mark.
#include "ReadBackCases.h"

#include <ZolExc/Exception.h>
#include <ZolGLF/GLErrors.h>
#include <ZolGLF/GLFBO.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/HeadlessGL.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using ZolGLF::GLFBO;

namespace {

// The object's pixels as RGBA8, bottom row first.
std::vector<ZolTest::RGBA8> pixelsOf(const GLFBO& fbo)
{
    // Pixel (x, y) lands at index y * width + x, with y counted from the bottom as OpenGL does.
    std::vector<ZolTest::RGBA8> out(fbo.width() * fbo.height());
    // Only the read binding is changed here; the draw binding stays as the caller left it.
    fbo.bind(GL_READ_FRAMEBUFFER);
    glReadPixels(0, 0, GLsizei(fbo.width()), GLsizei(fbo.height()), GL_RGBA, GL_UNSIGNED_BYTE, out.data());
    return out;
}

void clearTo(const GLFBO& fbo, float r, float g, float b)
{
    fbo.bind(GL_FRAMEBUFFER);
    // glClear obeys the scissor rectangle, so the test must be off for the whole object to be
    // cleared.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Clears the pixel rectangle [x, x + w) x [y, y + h).
void clearRect(const GLFBO& fbo, int x, int y, int w, int h, float r, float g, float b)
{
    fbo.bind(GL_FRAMEBUFFER);
    // The scissor rectangle is what limits glClear to a part of the object. It is switched off
    // again at the end, because it would also cut later clears and blits.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
}

GLFBO::Attachment newTexture(GLFBO& fbo)
{
    return fbo.newColorTexture(GL_TEXTURE_2D, GL_RGBA, GL_UNSIGNED_BYTE, GL_NEAREST, GL_NEAREST, GL_CLAMP_TO_EDGE);
}

const ZolTest::RGBA8 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255},
    black{0, 0, 0, 255};

} // namespace

TEST(GLFBO, AttachmentRecords)
{
    ZolTest::HeadlessGL gl;
    GLFBO fbo(16, 8, GL_RGBA8);
    // The identifier is built from the OpenGL name, so it differs between objects living in one
    // context.
    EXPECT_EQ(fbo.identifier(), "fbo" + std::to_string(fbo.fboID()));
    const GLFBO::Attachment first = newTexture(fbo);
    const GLFBO::Attachment second = newTexture(fbo);
    const GLFBO::Attachment depth = fbo.newPackedDepthStencilBuffer();

    EXPECT_EQ(fbo.numColorAttachments(), 2u);
    ASSERT_EQ(fbo.attachments().size(), 3u);
    EXPECT_EQ(first.point, GLenum(GL_COLOR_ATTACHMENT0));
    EXPECT_EQ(second.point, GLenum(GL_COLOR_ATTACHMENT1));
    EXPECT_TRUE(second.isTexture && second.owned);
    EXPECT_EQ(second.target, GLenum(GL_TEXTURE_2D));
    // The packed buffer serves depth and stencil but has a single record, filed under the stencil
    // point with both flags set.
    EXPECT_EQ(depth.point, GLenum(GL_STENCIL_ATTACHMENT));
    EXPECT_TRUE(depth.depth && depth.stencil && depth.owned && !depth.isTexture);
    ASSERT_NE(fbo.colorAttachment(1), nullptr);
    EXPECT_EQ(fbo.colorAttachment(1)->id, second.id);
    // An index past the last colour attachment gives a null pointer here, while colorTarget and
    // bindColorTexture throw for the same index.
    EXPECT_EQ(fbo.colorAttachment(2), nullptr);
    EXPECT_EQ(fbo.colorTextureAttachment(0)->id, first.id);
    EXPECT_EQ(fbo.colorID(1), second.id);
    EXPECT_EQ(fbo.primaryColorTarget(), GLenum(GL_TEXTURE_2D));
    EXPECT_EQ(fbo.primaryColorType(), GLenum(GL_UNSIGNED_BYTE));
    // Two textures of 16 x 8 pixels at 4 bytes each make 1024 bytes; the packed depth and stencil
    // render buffer is not counted.
    EXPECT_EQ(fbo.textureBytes(), 2u * 16 * 8 * 4);
    EXPECT_THROW(fbo.colorTarget(2), ZolExc::Exception);
    EXPECT_THROW(fbo.bindColorTexture(2), ZolExc::Exception);
    fbo.bindColorTexture(1);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(GLuint(bound), second.id);
    fbo.unbindColorTexture();
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(bound, 0);

    // Render buffers made elsewhere are attached but not owned.
    GLFBO other(16, 8, GL_RGBA8);
    GLuint colour = 0;
    glGenRenderbuffers(1, &colour);
    glBindRenderbuffer(GL_RENDERBUFFER, colour);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, 16, 8);
    const GLFBO::Attachment attached = other.attachColorRenderBuffer(colour);
    EXPECT_FALSE(attached.owned || attached.isTexture);
    // A render buffer has no texture target, and its record holds the pixel type in that field
    // instead, so callers must look at isTexture before using it as a target.
    EXPECT_EQ(attached.target, GLenum(GL_UNSIGNED_BYTE));
    EXPECT_EQ(other.primaryColorTarget(), GLenum(GL_UNSIGNED_BYTE));
    // As the object does not own this render buffer, whoever generated it has to delete it.
    glDeleteRenderbuffers(1, &colour);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLFBO, SampleCountChoosesTheStorage)
{
    ZolTest::HeadlessGL gl;
    const struct
    {
        size_t samples, kept;
        // A request for 0 samples is kept as 1, and both mean plain storage; only the request for
        // 4 gives multisample storage.
        bool multisample;
    } cases[] = {{0, 1, false}, {1, 1, false}, {4, 4, true}};
    for (const auto& c : cases)
    {
        GLFBO fbo(8, 8, GL_RGBA8, c.samples);
        EXPECT_EQ(fbo.samples(), c.kept);
        const GLFBO::Attachment colour = fbo.newColorRenderBuffer();
        GLint samples = -1;
        glBindRenderbuffer(GL_RENDERBUFFER, colour.id);
        glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_SAMPLES, &samples);
        if (c.multisample)
        {
            // OpenGL may allocate more samples than were asked for, so only a lower bound is
            // checked.
            EXPECT_GE(samples, 2) << c.samples;
        }
        else
        {
            // OpenGL reports 0 samples for plain storage, although the object itself answers 1.
            EXPECT_EQ(samples, 0) << c.samples;
        }
        fbo.newPackedDepthStencilBuffer(); // the same storage, or the object is incomplete
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLFBO, IncompleteObjectThrows)
{
    ZolTest::HeadlessGL gl;
    GLFBO fbo(8, 8, GL_RGBA8);
    try
    {
        // Nothing has been attached yet, so OpenGL finds the object incomplete, and check turns
        // the status into the exception's text.
        fbo.check();
        ADD_FAILURE() << "no exception";
    }
    catch (const ZolExc::Exception& e)
    {
        EXPECT_STREQ(e.what(), "ERROR: OpenGL: frame buffer incomplete: status = 36055");
    }
}

TEST(GLFBO, BlitsMoveTheRightPixels)
{
    ZolTest::HeadlessGL gl;
    GLFBO source(16, 8, GL_RGBA8), whole(32, 16, GL_RGBA8), region(16, 8, GL_RGBA8);
    newTexture(source);
    newTexture(whole);
    newTexture(region);

    // Source quadrants: red bottom left, green bottom right, blue top left, white top right.
    clearRect(source, 0, 0, 8, 4, 1, 0, 0);
    clearRect(source, 8, 0, 8, 4, 0, 1, 0);
    clearRect(source, 0, 4, 8, 4, 0, 0, 1);
    clearRect(source, 8, 4, 8, 4, 1, 1, 1);

    // The whole object onto one twice its size.
    source.copyTo(&whole, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    // At twice the size each 8 x 4 quadrant becomes 16 x 8. The four corners show that nothing is
    // flipped; (16, 8), the first white pixel, and (15, 7), the last red one, show that the
    // borders fall exactly in the middle.
    std::vector<ZolTest::RGBA8> pixels = pixelsOf(whole);
    EXPECT_EQ(pixels[0], red);
    EXPECT_EQ(pixels[31], green);
    EXPECT_EQ(pixels[15 * 32], blue);
    EXPECT_EQ(pixels[15 * 32 + 31], white);
    EXPECT_EQ(pixels[8 * 32 + 16], white);
    EXPECT_EQ(pixels[7 * 32 + 15], red);

    // The top right quarter of the source onto the bottom left quarter of the destination.
    clearTo(region, 0, 0, 0);
    // Positions and sizes are fractions of each object: 0.5 of 16 x 8 is 8 x 4, so the source
    // rectangle starts at (8, 4), the white quadrant, and goes to (0, 0) of the destination. The
    // black clear before it shows up any pixel written outside.
    source.copyRegionTo(&region, 0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 0.5f, 0.5f, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    pixels = pixelsOf(region);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(pixels[size_t(y * 16 + x)], x < 8 && y < 4 ? white : black) << x << ", " << y;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLFBO, ReadBackThroughThePixelPackBuffer)
{
    ZolTest::HeadlessGL gl;
    // Without fences the read-back would take the other path, so the test stops here rather than
    // pass without having used them.
    ASSERT_TRUE(glSupportsExtension("GL_ARB_sync"));
    for (const ReadBackCase& c : readBackCases())
    {
        SCOPED_TRACE(c.name);
        expectReadBack(c);
    }
}

TEST(GLFBO, ReadBackSetUp)
{
    ZolTest::HeadlessGL gl;
    GLFBO fbo(4, 4, GL_RGBA8);
    fbo.newColorRenderBuffer();
    EXPECT_THROW(fbo.beginAsyncReadBack(), ZolExc::Exception); // no buffer yet

    fbo.initReadBack(GL_STREAM_READ);
    GLint first = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &first);
    EXPECT_EQ(first, 0); // made and unbound
    GLuint probe[2];
    // The names serve as a probe for hidden allocations. With a driver that hands them out in
    // sequence, probes 5 and 6 are followed by 7 only if the second initReadBack generated no
    // buffer of its own.
    glGenBuffers(2, probe);
    fbo.initReadBack(GL_STREAM_READ); // nothing more is made
    GLuint after = 0;
    glGenBuffers(1, &after);
    EXPECT_EQ(after, probe[1] + 1);
    glDeleteBuffers(2, probe);
    glDeleteBuffers(1, &after);

    // A fence still pending is replaced; the state follows each step.
    fbo.bind(GL_READ_FRAMEBUFFER);
    // The read-back leaves the pixel-pack buffer bound. While it is, glReadPixels takes its
    // pointer as an offset into that buffer, so the dump has to unbind it for its own read and
    // then put the binding back.
    fbo.beginAsyncReadBack();
    // The debugging dump reads into its own memory, past the bound pixel-pack buffer.
    GLint packBuffer = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &packBuffer);
    EXPECT_NE(packBuffer, 0);
    fbo.debugSaveFramebuffer();
    GLint afterDump = 0;
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &afterDump);
    EXPECT_EQ(afterDump, packBuffer);
    fbo.insertFence();
    // The second call finds the first fence still pending and must replace it without an OpenGL
    // error.
    fbo.insertFence();
    fbo.waitForFence(false);
    EXPECT_EQ(fbo.state(), GLFBO::FenceWaited);
    // No fence is left by now; waiting again returns and keeps the state.
    fbo.waitForFence(true);
    EXPECT_EQ(fbo.state(), GLFBO::FenceWaited);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLFBO, FailedMapIsReported)
{
    ZolTest::HeadlessGL gl;
    GLFBO fbo(4, 4, GL_RGBA8);
    fbo.newColorRenderBuffer();
    fbo.initReadBack(GL_STREAM_READ);
    // This mapping is left in place on purpose: OpenGL refuses to map a buffer that is already
    // mapped, which makes the next call fail.
    ASSERT_NE(fbo.mapBuffer(), nullptr);
    // Capturing starts after the successful mapping, so the text holds just the report of the
    // failed one.
    ZolTest::CapturedOutput out;
    EXPECT_EQ(fbo.mapBuffer(), nullptr); // already mapped
    EXPECT_EQ(out.text(), "ERROR: GLFBO::mapBuffer: failed to map PBO\n");
    EXPECT_EQ(fbo.state(), GLFBO::Idle);
    // Takes any error flag left by the refused mapping off the context.
    glGetError();
}

TEST(GLFBO, BindWaitsForTheExternalReadBack)
{
    ZolTest::HeadlessGL gl;
    GLFBO fbo(4, 4, GL_RGBA8);
    fbo.newColorRenderBuffer();
    fbo.endExternalReadback(); // without a mark: only Idle
    EXPECT_EQ(fbo.state(), GLFBO::Idle);

    fbo.beginExternalReadback();
    EXPECT_EQ(fbo.state(), GLFBO::ExternalReadback);
    // The clock starts before the thread does, so the measured wait includes the whole sleep of
    // 100 ms; the bound of 90 leaves some margin.
    const auto start = std::chrono::steady_clock::now();
    // The new thread has no OpenGL context current, so ending the mark must work without one.
    std::thread device([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        fbo.endExternalReadback();
    });
    // bind blocks here until the other thread ends the mark, and only then binds. Were the mark
    // ignored, the call would return almost at once and the time check would fail.
    fbo.bind(GL_FRAMEBUFFER);
    const auto waited = std::chrono::steady_clock::now() - start;
    device.join();
    EXPECT_GE(waited, std::chrono::milliseconds(90));
    GLint bound = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(GLuint(bound), fbo.fboID());
    EXPECT_EQ(fbo.state(), GLFBO::Idle);
}

TEST(GLFBO, WaiterOnAnotherThreadWakesOnTheEndOfTheMark)
{
    ZolTest::HeadlessGL gl;
    GLFBO fbo(4, 4, GL_RGBA8);
    fbo.beginExternalReadback();
    // Written by the waiting thread and read by this one while both run, hence atomic.
    std::atomic<bool> woke{false};
    std::thread host([&] {
        fbo.waitForExternalReadback();
        woke = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(woke);
    fbo.endExternalReadback();
    // If the end of the mark did not wake the waiter, the test would hang here instead of failing
    // an expectation.
    host.join();
    EXPECT_TRUE(woke);
}
