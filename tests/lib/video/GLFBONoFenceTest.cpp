// The read-back on a context without fences (GL_ARB_sync hidden; Mesa then
// offers OpenGL 3.1, and GL_APPLE_fence is absent): the fence steps only
// change the state, and the pixels still come back exactly.
#include "ReadBackCases.h"

#include <ZolGLF/GLErrors.h>
#include <ZolGLF/GLFBO.h>
#include <ZolTest/HeadlessGL.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Before the first context of the process: Mesa reads the override once.
const int hideSync = ::setenv("MESA_EXTENSION_OVERRIDE", "-GL_ARB_sync", 1);

} // namespace

TEST(GLFBOWithoutFences, ContextHasNoFences)
{
    ASSERT_EQ(hideSync, 0);
    ZolTest::HeadlessGL gl(ZolTest::HeadlessGL::DefaultVersion);
    EXPECT_FALSE(glSupportsExtension("GL_ARB_sync"));
    EXPECT_FALSE(glSupportsExtension("GL_APPLE_fence"));
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    EXPECT_EQ(major * 10 + minor, 31);
}

TEST(GLFBOWithoutFences, FenceStepsOnlyChangeTheState)
{
    ZolTest::HeadlessGL gl(ZolTest::HeadlessGL::DefaultVersion);
    ZolGLF::GLFBO fbo(4, 4, GL_RGBA8);
    fbo.newColorRenderBuffer();
    fbo.insertFence();
    EXPECT_EQ(fbo.state(), ZolGLF::GLFBO::FenceInserted);
    fbo.waitForFence(true);
    EXPECT_EQ(fbo.state(), ZolGLF::GLFBO::FenceWaited);
    fbo.insertFence();
    fbo.waitForFence(false);
    EXPECT_EQ(fbo.state(), ZolGLF::GLFBO::FenceWaited);
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLFBOWithoutFences, ReadBackThroughThePixelPackBuffer)
{
    ZolTest::HeadlessGL gl(ZolTest::HeadlessGL::DefaultVersion);
    for (const ReadBackCase& c : readBackCases())
    {
        SCOPED_TRACE(c.name);
        expectReadBack(c);
    }
}
