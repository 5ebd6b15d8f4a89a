// The OpenGL devices: what a drawable reports, its default frame-buffer
// object, its text context, and the defaults of a bindable output device.
// The text contexts' lifetimes are checked by the sanitizer build: a context
// deleted too early is a use after free, one never deleted a leak.
#include <ZolGLF/GLBindableVideoDevice.h>
#include <ZolGLF/GLFBO.h>
#include <ZolGlyphDraw/ZolGlyphDraw.h>
#include <ZolTest/HeadlessGL.h>
#include <ZolTest/HostGLDevice.h>

#include <gtest/gtest.h>

using ZolApp::VideoDevice;
using ZolGlyphDraw::GlyphDraw;
using ZolGLF::GLFBO;
using ZolTest::HostGLDevice;

namespace {

// The smallest concrete output device: it supplies the size and an empty clearCaches and leaves
// the other answers to the base class, which is what the defaults test looks at.
class BindableDevice : public ZolGLF::GLBindableVideoDevice
{
  public:
    BindableDevice() : GLBindableVideoDevice(nullptr, "Output", 0x126D) {}
    size_t width() const override { return 1920; }
    size_t height() const override { return 1080; }
    void clearCaches() const override {}
};

// Whether the current text context has a font to measure with.
bool hasFont()
{
    // Without a loaded font the measured box has no width, so a positive width for one letter
    // tells that a font is there.
    const GlyphDraw::Box box = GlyphDraw::bounds("A");
    return box.max.x > box.min.x;
}

} // namespace

TEST(GLVideoDevice, DrawableReportsItsSize)
{
    ZolTest::HeadlessGL gl;
    // The device is const, so every query below has to work without changing it.
    const HostGLDevice view(640, 360);
    const VideoDevice::VideoFormat format = view.format();
    EXPECT_EQ(format.width, 640u);
    EXPECT_EQ(format.height, 360u);
    EXPECT_EQ(format.pixelAspect, 1.0f);
    EXPECT_EQ(format.pixelScale, 1.0f);
    EXPECT_EQ(format.hz, 0.0f);
    EXPECT_EQ(format.description, "Host View");
    EXPECT_EQ(view.resolution().width, 640u);
    EXPECT_EQ(view.resolution().pixelAspect, 1.0f);
    EXPECT_EQ(view.timing().hz, 0.0f);
    EXPECT_TRUE(view.isOpen());
    EXPECT_TRUE(view.sharesWith(nullptr));
    EXPECT_EQ(view.newSharedContextWorkerDevice(), nullptr);
    // The qualified name bypasses any override and asks the base class, which answers 0; the
    // view's own fboID is not 0, as the next test shows.
    EXPECT_EQ(view.GLVideoDevice::fboID(), 0u);
}

TEST(GLVideoDevice, DefaultFrameBufferObjectStandsForTheDevice)
{
    ZolTest::HeadlessGL gl;
    // The texture target follows the capabilities, while the pixel type and internal format follow
    // the data format.
    const struct
    {
        unsigned capabilities;
        VideoDevice::InternalDataFormat format;
        GLenum target, type, internal;
    } cases[] = {
        {0x1000, VideoDevice::RGBA8, GL_TEXTURE_2D, GL_UNSIGNED_BYTE, GL_RGBA8},
        {0x126D, VideoDevice::RGB10X2, GL_TEXTURE_2D, GL_UNSIGNED_INT_10_10_10_2, GL_RGB10_A2},
        {0x006D, VideoDevice::RGBA16F, GL_TEXTURE_RECTANGLE, GL_HALF_FLOAT, GL_RGBA16F},
    };
    for (const auto& c : cases)
    {
        HostGLDevice view(64, 32, c.capabilities, c.format);
        GLFBO* fbo = view.defaultFBO();
        ASSERT_NE(fbo, nullptr);
        // The object is made once and handed out again, by the const overload too, so pointers to
        // it stay valid while the device lives.
        EXPECT_EQ(view.defaultFBO(), fbo);
        EXPECT_EQ(static_cast<const HostGLDevice&>(view).defaultFBO(), fbo);
        EXPECT_EQ(fbo->primaryColorTarget(), c.target) << c.capabilities;
        EXPECT_EQ(fbo->primaryColorType(), c.type) << c.format;
        EXPECT_EQ(fbo->primaryColorFormat(), c.internal) << c.format;
        EXPECT_EQ(fbo->width(), 64u);
        EXPECT_EQ(fbo->height(), 32u);
        // The object wraps the frame buffer the view already has instead of generating another.
        EXPECT_EQ(fbo->fboID(), view.fboID());
        EXPECT_NE(fbo->fboID(), 0u);
        // The identifier is fbo0 although the OpenGL name is not 0, so it cannot be used to find
        // the name of a default object.
        EXPECT_EQ(fbo->identifier(), "fbo0");
        // There is no attachment record, yet the primary colour queries above still answer from
        // the device.
        EXPECT_EQ(fbo->colorAttachment(0), nullptr);
        fbo->bind(GL_FRAMEBUFFER); // the view's own frame buffer, complete
        EXPECT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    } // each object goes with its device
}

TEST(GLVideoDevice, OwnTextContextIsCurrentOnlyWhenMadeSo)
{
    ZolTest::HeadlessGL gl;
    void* other = GlyphDraw::newContext();
    // Another context is made current first, so it shows if building the view switches contexts.
    GlyphDraw::setContext(other);
    {
        HostGLDevice view(16, 16);
        ASSERT_NE(view.textContext(), nullptr);
        EXPECT_EQ(GlyphDraw::getContext(), other); // made, not made current
        view.makeCurrent();
        EXPECT_EQ(GlyphDraw::getContext(), view.textContext());
        // Puts the other context back, or the overload taking a target would pass without doing
        // anything.
        GlyphDraw::setContext(other);
        view.makeCurrent(nullptr);
        EXPECT_EQ(GlyphDraw::getContext(), view.textContext());
        // The view is about to delete its own context, so that one should not be current at that
        // moment.
        GlyphDraw::setContext(other);
    } // deletes its own context
    GlyphDraw::deleteContext(other);
}

TEST(GLVideoDevice, SharedTextContextOutlivesTheDevice)
{
    ZolTest::HeadlessGL gl;
    void* shared = GlyphDraw::newContext();
    {
        HostGLDevice view(16, 16);
        // The flag true marks the context as shared: the device uses it and makes it current at
        // once, but does not delete it.
        view.setTextContext(shared, true); // its own is deleted now
        EXPECT_EQ(view.textContext(), shared);
        EXPECT_EQ(GlyphDraw::getContext(), shared);
    }
    // The device is gone by now, and storing and reading back a size touches the context it left
    // behind.
    GlyphDraw::setContext(shared);
    GlyphDraw::size(20);
    EXPECT_EQ(GlyphDraw::size(), 20);
    GlyphDraw::deleteContext(shared);
}

TEST(GLVideoDevice, HandedOverTextContextGoesWithTheDevice)
{
    ZolTest::HeadlessGL gl;
    void* handed = GlyphDraw::newContext();
    void* shared = GlyphDraw::newContext();
    {
        HostGLDevice view(16, 16);
        view.setTextContext(shared, true);
        // The flag false hands the context over, so the device will delete it. Replacing the
        // shared one must not delete that, since it is used again below.
        view.setTextContext(handed, false); // the shared one is left alone
        EXPECT_EQ(GlyphDraw::getContext(), handed);
    } // deletes the handed-over one
    // The handed-over context was current when the device deleted it, so a living one is set
    // before anything else is asked.
    GlyphDraw::setContext(shared);
    EXPECT_EQ(GlyphDraw::getContext(), shared);
    GlyphDraw::deleteContext(shared);
}

TEST(GLVideoDevice, ClearCachesDropsTheDevicesFonts)
{
    ZolTest::HeadlessGL gl;
    HostGLDevice view(16, 16);
    void* other = GlyphDraw::newContext();
    GlyphDraw::setContext(other);
    // Fonts belong to the context that is current when init is called, so it is called once for
    // each of the two.
    GlyphDraw::init();
    view.makeCurrent();
    GlyphDraw::init();
    EXPECT_TRUE(hasFont());

    // With the other context current, clearCaches has to switch to the view's own before dropping
    // fonts, and it leaves that one current.
    GlyphDraw::setContext(other);
    view.clearCaches();
    EXPECT_EQ(GlyphDraw::getContext(), view.textContext());
    EXPECT_FALSE(hasFont());
    GlyphDraw::setContext(other);
    EXPECT_TRUE(hasFont()); // another context keeps its fonts
    GlyphDraw::deleteContext(other);
}

TEST(GLBindableVideoDevice, Defaults)
{
    BindableDevice device;
    // Through the base reference the device is seen as its users see it; format and resolution
    // still get their numbers from the derived width and height.
    const ZolGLF::GLBindableVideoDevice& base = device;
    EXPECT_TRUE(base.readyForTransfer());
    EXPECT_FALSE(base.willBlockOnTransfer());
    EXPECT_TRUE(base.isOpen());
    EXPECT_EQ(base.format().width, 1920u);
    EXPECT_EQ(base.format().description, "Output");
    EXPECT_EQ(base.resolution().height, 1080u);
    EXPECT_EQ(base.timing().hz, 0.0f);
    EXPECT_EQ(base.offset().x, 0);
    // This test makes no OpenGL context, so the default bind, transfer and unbind have to do
    // without one and accept a null pointer.
    base.bind(nullptr);
    base.transfer(nullptr);
    base.unbind();
}
