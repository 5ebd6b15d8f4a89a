// The OpenGL helpers: format tables, pixel sizes, error texts and reports,
// extension tests, and the immediate-mode drawing helpers on a real context.
#include <ZolGLF/GLDrawing.h>
#include <ZolGLF/GLErrors.h>
#include <ZolGLF/GLFormats.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/HeadlessGL.h>

#include <gtest/gtest.h>

#include <cmath>

using ZolApp::VideoDevice;

TEST(GLHelpers, DataFormatsToOpenGLFormats)
{
    // The row number is the numeric value of the data format, so the rows must stay in the order
    // of the enumeration. Several formats share one answer, which is why some rows repeat.
    const struct
    {
        GLenum internal, format, type;
    } expected[] = {
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE},
        {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
        {GL_RGB16, GL_RGB, GL_UNSIGNED_SHORT},
        {GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV},
        {GL_RGB16F, GL_RGB, GL_HALF_FLOAT},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT},
        {GL_RGB32F, GL_RGB, GL_FLOAT},
        {GL_RGBA32F, GL_RGBA, GL_FLOAT},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGB8, GL_RGB, GL_UNSIGNED_BYTE},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2},
        {GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_10_10_10_2},
        {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT}, // 17: no data format
    };
    // The loop goes one past the last data format on purpose: 17 must fall back to half-float RGBA
    // in both functions.
    for (int f = 0; f <= 17; ++f)
    {
        const auto format = VideoDevice::InternalDataFormat(f);
        EXPECT_EQ(ZolGLF::internalFormatFromDataFormat(format), expected[f].internal) << "format " << f;
        const std::pair<GLenum, GLenum> read = ZolGLF::textureFormatFromDataFormat(format);
        EXPECT_EQ(read.first, expected[f].format) << "format " << f;
        EXPECT_EQ(read.second, expected[f].type) << "format " << f;
        // The read-back size agrees with the device's own count of bytes.
        if (f < 17)
        {
            // Format 4, for example, reads as GL_RGBA with GL_UNSIGNED_SHORT, 4 components of 2
            // bytes, and both sides must say 8. A mismatch would mean read-back buffers of the
            // wrong size.
            EXPECT_EQ(ZolGLF::pixelSizeFromTextureFormat(read.first, read.second),
                      VideoDevice::pixelSizeInBytes(format))
                << "format " << f;
        }
    }
}

TEST(GLHelpers, PixelSizes)
{
    // For plain types the size is components times bytes per component, so GL_RGB with
    // GL_HALF_FLOAT takes 3 * 2 = 6. A packed type holds the whole pixel in 32 bits, so it gives 4
    // even when paired with GL_RGB.
    const struct
    {
        GLenum format, type;
        size_t bytes;
    } cases[] = {
        {GL_RGB, GL_HALF_FLOAT, 6},
        {GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4},
        {GL_RGB, GL_UNSIGNED_INT_10_10_10_2, 4},
        {GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 2},
        {GL_RED, GL_FLOAT, 4},
        {GL_BGRA, GL_UNSIGNED_SHORT, 8},
        {GL_RGBA, GL_FLOAT, 16},
        {GL_RGB, GL_UNSIGNED_BYTE, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZolGLF::pixelSizeFromTextureFormat(c.format, c.type), c.bytes)
            << std::hex << c.format << " " << c.type;
}

TEST(GLHelpers, ErrorTexts)
{
    EXPECT_EQ(ZolGLF::errorString(0), "no error");
    EXPECT_EQ(ZolGLF::errorString(0x500), "invalid enumerant");
    EXPECT_EQ(ZolGLF::errorString(0x502), "invalid operation");
    EXPECT_EQ(ZolGLF::errorString(0x506), "invalid framebuffer operation");
    EXPECT_EQ(ZolGLF::errorString(0x8031), "table too large");
    // A code without a text of its own is printed in decimal: 0x507 is 5 * 256 + 7 = 1287.
    EXPECT_EQ(ZolGLF::errorString(0x507), "unknown GL error code: 1287");
}

TEST(GLHelpers, ErrorReportNamesTheFileWithoutItsFolders)
{
    ZolTest::HeadlessGL gl;
    {
        // With no error pending the call answers true and prints nothing. The block ends this
        // capture before the cases below start their own.
        ZolTest::CapturedOutput err(ZolTest::CapturedOutput::StandardError);
        EXPECT_TRUE(zolGlPrintError("a/b/c.txt", "draw", 12, "glEnable(x)"));
        EXPECT_EQ(err.text(), "");
    }
    const struct
    {
        const char* file;
        GLenum provoke;
        const char* line;
    } cases[] = {
        {"a/b/c.txt", GL_INVALID_ENUM, "GL_ERROR: c.txt::draw:12 [invalid enumerant]\n"},
        {"c.txt", GL_INVALID_VALUE, "GL_ERROR: c.txt::draw:12 [invalid value]\n"},
    };
    for (const auto& c : cases)
    {
        // Real OpenGL errors are provoked, as the report reads the context's error flag: 0xFFFF is
        // no capability, and a line width may not be negative.
        if (c.provoke == GL_INVALID_ENUM) glEnable(0xFFFF);
        else glLineWidth(-1.0f);
        ZolTest::CapturedOutput err(ZolTest::CapturedOutput::StandardError);
        // The statement passed as the last argument does not appear in the printed line.
        EXPECT_FALSE(zolGlPrintError(c.file, "draw", 12, "statement"));
        EXPECT_EQ(err.text(), c.line);
    }
}

TEST(GLHelpers, ExtensionsAndStrings)
{
    ZolTest::HeadlessGL gl;
    EXPECT_TRUE(glSupportsExtension("GL_ARB_sync"));
    EXPECT_TRUE(glSupportsExtension("GL_EXT_framebuffer_object"));
    EXPECT_FALSE(glSupportsExtension("GL_APPLE_fence"));
    EXPECT_FALSE(ZolGLF::safeGLGetString(GL_VERSION).empty());
    // glGetString gives a null pointer for an unknown name, which the helper turns into an empty
    // string.
    EXPECT_EQ(ZolGLF::safeGLGetString(0xFFFF), "");
    // The unknown name also raised an error flag, which is cleared here.
    glGetError();
}

namespace {

// The matrix glFrustum multiplies by, column by column.
std::vector<double> frustum(double l, double r, double b, double t, double n, double f)
{
    // Each group of four values is one column, as OpenGL stores matrices. With l = -2 and r = 3
    // the first value of the third column is 1 / 5 = 0.2, the skew of an off-centre frustum, and
    // the -1 ending that column puts -z into w.
    return {2 * n / (r - l), 0, 0, 0, 0, 2 * n / (t - b), 0, 0, (r + l) / (r - l), (t + b) / (t - b),
            -(f + n) / (f - n), -1, 0, 0, -2 * f * n / (f - n), 0};
}

void expectMatrix(GLenum which, const std::vector<double>& expected)
{
    double m[16];
    glGetDoublev(which, m);
    // The tolerance grows with the expected value, yet stays at 1e-6 where zero is expected.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(m[i], expected[size_t(i)], 1e-6 * (1 + std::fabs(expected[size_t(i)]))) << i;
}

} // namespace

TEST(GLHelpers, JitterProjections)
{
    ZolTest::HeadlessGL gl;
    // The helpers scale the pixel offsets by the viewport, so its size has to be known: 640 and
    // 360 return as divisors below.
    glViewport(0, 0, 640, 360);
    const double l = -2, r = 3, b = -1, t = 1.5, n = 1, f = 100;
    const double pixdx = 0.25, pixdy = -0.5, eyedx = 0.1, eyedy = -0.2, focus = 5;

    glJitterFrustum(l, r, b, t, n, f, pixdx, pixdy, eyedx, eyedy, focus);
    // The pixel offset becomes a distance on the near plane, and the eye offset is scaled by near
    // over focus: 5 * 0.25 / 640 + 1 * 0.1 / 5 is about 0.02195. The window edges move by the
    // negative of the sum.
    double dx = (r - l) * pixdx / 640 + n * eyedx / focus;
    double dy = (t - b) * pixdy / 360 + n * eyedy / focus;
    expectMatrix(GL_PROJECTION_MATRIX, frustum(l - dx, r - dx, b - dy, t - dy, n, f));
    // The model view must be a pure translation by the negated eye offset, which sits in elements
    // 12 and 13 of the column-wise matrix.
    const float eye[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, float(-eyedx), float(-eyedy), 0, 1};
    expectMatrix(GL_MODELVIEW_MATRIX, std::vector<double>(eye, eye + 16));

    const double fovy = 40, aspect = 16.0 / 9.0;
    glJitterPerspective(fovy, aspect, n, f, pixdx, pixdy, eyedx, eyedy, focus);
    // Half the angle in radians is fovy * pi / 360, so 40 degrees give tan(20 degrees), about
    // 0.364, for the top edge at near distance 1.
    const double top = n * std::tan(fovy * M_PI / 360), right = top * aspect;
    // The window is symmetric, so its full width is twice the right edge, taking the place of r -
    // l above.
    dx = 2 * right * pixdx / 640 + n * eyedx / focus;
    dy = 2 * top * pixdy / 360 + n * eyedy / focus;
    expectMatrix(GL_PROJECTION_MATRIX, frustum(-right - dx, right - dx, -top - dy, top - dy, n, f));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

TEST(GLHelpers, DrawBoxLightsItsPixels)
{
    ZolTest::HeadlessGL gl;
    ZolTest::OffscreenTarget target(40, 30);
    target.clear(0, 0, 0, 1);
    glColor4f(1, 1, 1, 1);
    // x and y are given in pixels of the target. The box from 10 to 30 lights columns 10 to 29,
    // because a pixel counts by its centre and 30.5 lies outside; rows 5 to 19 follow in the same
    // way.
    glDrawBox(ZolMath::Box<ZolMath::Vec3<float>>(ZolMath::Vec3<float>(10, 5, -0.5f), ZolMath::Vec3<float>(30, 20, 0.5f)));
    glFinish();
    const std::vector<ZolTest::RGBA8> pixels = target.pixels();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 40; ++x)
        {
            const bool inside = x >= 10 && x < 30 && y >= 5 && y < 20;
            EXPECT_EQ(pixels[size_t(y * 40 + x)].r, inside ? 255 : 0) << x << ", " << y;
        }
    // The last face drawn is the one facing +z.
    float normal[3];
    // OpenGL keeps the last normal set as current state, which makes the order of the faces
    // visible after drawing.
    glGetFloatv(GL_CURRENT_NORMAL, normal);
    EXPECT_EQ(normal[0], 0.0f);
    EXPECT_EQ(normal[1], 0.0f);
    EXPECT_EQ(normal[2], 1.0f);
}
