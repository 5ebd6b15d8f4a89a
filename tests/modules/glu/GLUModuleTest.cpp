// The glu module: its constants, strings and matrices against the C calls,
// and the image functions, which must never let GLU read or write past an
// array.

#include "GLUConstants.h"

#include "LoadedModule.h"
#include "ScriptedModules.h"

#include "core/SymbolicConstant.h"
#include "exec/Vector.h"
#include "types/DynamicArray.h"
#include "types/DynamicArrayType.h"
#include "types/StringType.h"

#include <ZolTest/HeadlessGL.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace QzTest {

namespace {

using Vec3 = Vector<float, 3>;

// Builds arrays and argument nodes for calls into the glu module, and keeps a GL context alive for
// each test.
class GLUModuleTest : public LoadedModule
{
  protected:
    GLUModuleTest() : LoadedModule("glu") {}

    DynamicArrayType* arrayOf(const Type* element)
    {
        // One dimension of size 0, which here stands for an array that can grow.
        return static_cast<DynamicArrayType*>(context->arrayType(element, 1, uint64_t(0)));
    }
    template <typename T>
    DynamicArray* array(const Type* element, const std::vector<T>& values)
    {
        auto* a = static_cast<DynamicArray*>(arrayOf(element)->newObject());
        // resizeData takes bytes, and resize then takes elements: 16 floats are 64 bytes, and 64 /
        // 4 gives 16. T must have the size of the element type, or the count comes out wrong.
        a->resizeData(values.size() * sizeof(T));
        if (!values.empty()) std::memcpy(a->data(), values.data(), values.size() * sizeof(T));
        a->resize(a->size() / a->elementSize());
        return a;
    }
    Node* node(DynamicArray* a) { return builder.object(a->type, a); }
    Node* vec3(float x, float y, float z) { return builder.constantOf(context->vec3fType, Vec3{{x, y, z}}); }

    // gluScaleImage(format, wIn, hIn, in, wOut, hOut, out).
    Outcome scale(int format, int wIn, int hIn, DynamicArray* in, int wOut, int hOut, DynamicArray* out)
    {
        // A null input becomes a nil array object that still has an array type, so the overload is
        // found and the function itself has to reject the nil.
        return call("gluScaleImage", {integer(format), integer(wIn), integer(hIn),
                                      in ? node(in) : builder.object(arrayOf(context->floatType), nullptr),
                                      integer(wOut), integer(hOut), node(out)});
    }

    // Constructed after the LoadedModule base, so the module loads before this context exists, and
    // destroyed before the module's process and context.
    ZolTest::HeadlessGL gl;
};

TEST_F(GLUModuleTest, ConstantsAreTheHeadersInOrder)
{
    ASSERT_NE(module, nullptr);
    // Guards the table's length, so a dropped or added entry is noticed even though the loop below
    // would simply follow it.
    ASSERT_EQ(gluConstantCount, 112u);
    // Values written out by hand, so an error in the module's own table cannot confirm itself.
    // Some names share a value, such as GLU_TESS_BEGIN and GLU_BEGIN.
    const struct
    {
        const char* name;
        int value;
    } published[] = {
        {"GLU_FALSE", 0},
        {"GLU_TRUE", 1},
        {"GLU_VERSION_1_1", 1},
        {"GLU_VERSION_1_2", 1},
        {"GLU_VERSION", 100800},
        {"GLU_INVALID_ENUM", 100900},
        {"GLU_ERROR", 100103},
        {"GLU_NURBS_ERROR1", 100251},
        {"GLU_SMOOTH", 100000},
        {"GLU_TESS_BEGIN", 100100},
        {"GLU_BEGIN", 100100},
        {"GLU_TESS_ERROR1", 100151},
        {"GLU_TESS_MISSING_BEGIN_POLYGON", 100151},
        {"GLU_TESS_WINDING_ABS_GEQ_TWO", 100134},
    };
    for (const auto& p : published)
    {
        // The cast gives null both for a missing name and for a symbol that is not a constant.
        const auto* constant = dynamic_cast<const SymbolicConstant*>(module->findSymbol(context->lookupName(p.name)));
        ASSERT_NE(constant, nullptr) << p.name;
        EXPECT_EQ(constant->value()._int, p.value) << p.name;
        EXPECT_EQ(constant->type(), context->intType) << p.name;
    }
    // Every constant of the table, under its own name, in the module.
    for (size_t k = 0; k < gluConstantCount; ++k)
    {
        const auto* constant =
            dynamic_cast<const SymbolicConstant*>(module->findSymbol(context->lookupName(gluConstants[k].name)));
        ASSERT_NE(constant, nullptr) << gluConstants[k].name;
        EXPECT_EQ(constant->value()._int, gluConstants[k].value) << gluConstants[k].name;
    }
}

TEST_F(GLUModuleTest, FunctionsResolveTheirSignatures)
{
    // gluLookAt appears twice: once with nine scalars and once with three vectors. The argument
    // count selects the overload.
    const std::pair<const char*, int> functions[] = {
        {"gluBuild2DMipmaps", 6}, {"gluCheckExtension", 2}, {"gluErrorString", 1},
        {"gluGetString", 1},      {"gluLookAt", 9},         {"gluLookAt", 3},
        {"gluOrtho2D", 4},        {"gluPerspective", 4},    {"gluScaleImage", 7},
    };
    for (const auto& [name, arguments] : functions)
    {
        Function* function = TreeBuilder::declared(module, name, arguments);
        ASSERT_NE(function, nullptr) << name;
        function->resolve();
        EXPECT_TRUE(function->isResolved()) << name;
        for (int k = 0; k < arguments; ++k)
            EXPECT_NE(function->argType(k), nullptr) << name << " argument " << k;
    }
}

TEST_F(GLUModuleTest, StringsAreGLUsAndUnknownCodesRaise)
{
    // The expected text comes from the linked GLU, so the test holds for whatever wording or
    // version the library has.
    EXPECT_EQ(text(call("gluErrorString", {integer(GLU_INVALID_ENUM)})),
              reinterpret_cast<const char*>(gluErrorString(GLU_INVALID_ENUM)));
    EXPECT_EQ(text(call("gluGetString", {integer(GLU_VERSION)})),
              reinterpret_cast<const char*>(gluGetString(GLU_VERSION)));
    // First makes sure that this GLU answers null for an unknown code; only then does the next
    // line show that the module raises instead of returning a nil string.
    ASSERT_EQ(gluGetString(0), nullptr);
    EXPECT_EQ(call("gluGetString", {integer(0)}).error, "bad argument to function");

    StringType* s = context->stringType;
    Node* listed = builder.object(s, context->stringType->allocate("GLU_EXT_object_space_tess"));
    const Outcome check = call("gluCheckExtension", {listed, listed});
    EXPECT_EQ(check.error, "");
    EXPECT_FALSE(check.value._bool);
}

TEST_F(GLUModuleTest, MatricesAreTheCCalls)
{
    // Reads a matrix back from GL, so both the C call and the module's call are judged by their
    // effect on the same state.
    auto matrix = [](GLenum which) {
        std::vector<float> m(16);
        glGetFloatv(which, m.data());
        return m;
    };
    auto fresh = [] {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    };

    // gluLookAt multiplies onto the current matrix, so each call starts from the identity;
    // otherwise the second result would contain the first.
    fresh();
    gluLookAt(1, 2, 3, 0.5, -1, 0.25, 0, 1, 0);
    const std::vector<float> lookAt = matrix(GL_MODELVIEW_MATRIX);
    fresh();
    EXPECT_EQ(
        call("gluLookAt", {real(1), real(2), real(3), real(0.5f), real(-1), real(0.25f), real(0), real(1), real(0)})
            .error,
        "");
    EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), lookAt);
    fresh();
    // The vector overload must produce the same matrix as the nine scalars.
    EXPECT_EQ(call("gluLookAt", {vec3(1, 2, 3), vec3(0.5f, -1, 0.25f), vec3(0, 1, 0)}).error, "");
    EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), lookAt);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1.5, 0.1, 100);
    const std::vector<float> perspective = matrix(GL_PROJECTION_MATRIX);
    // The C call's result is still on the stack and has to be cleared before the module multiplies
    // its own.
    glLoadIdentity();
    call("gluPerspective", {real(45), real(1.5f), real(0.1f), real(100)});
    EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), perspective);

    glLoadIdentity();
    gluOrtho2D(-2, 3, -1, 4);
    const std::vector<float> ortho = matrix(GL_PROJECTION_MATRIX);
    glLoadIdentity();
    call("gluOrtho2D", {real(-2), real(3), real(-1), real(4)});
    EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), ortho);
}

TEST_F(GLUModuleTest, ScaleImageFillsTheOutputAsTheCCallDoes)
{
    const std::vector<float> pixels = {0.0f, 0.25f, 0.5f, 1.0f, 1.0f, 0.5f, 0.25f, 0.0f,
                                       0.1f, 0.2f,  0.3f, 0.4f, 0.9f, 0.8f, 0.7f,  0.6f};
    // 4 x 2 pixels of 4 floats make 32 values.
    std::vector<float> expected(32);
    ASSERT_EQ(gluScaleImage(GL_RGBA, 2, 2, GL_FLOAT, pixels.data(), 4, 2, GL_FLOAT, expected.data()), 0);

    // Starts empty, so the count of 32 checked below can only come from the function growing it.
    DynamicArray* out = array<float>(context->floatType, {});
    const Outcome scaled = scale(GL_RGBA, 2, 2, array(context->floatType, pixels), 4, 2, out);
    EXPECT_EQ(scaled.error, "");
    EXPECT_EQ(scaled.value._int, 0);
    ASSERT_EQ(out->count(), 32u);
    // Compared bit for bit, because both results come from the same GLU code on the same input.
    EXPECT_EQ(std::memcmp(out->data(), expected.data(), 32 * sizeof(float)), 0);

    // Byte RGB rows of 3 pixels start on 4-byte boundaries by default: the
    // padded input is read whole and the output holds GLU's padded rows.
    std::vector<unsigned char> rgb(24);
    // Gives each byte its own value, from 3 to 233, so a misread row offset shows up in the
    // output.
    for (size_t k = 0; k < rgb.size(); ++k)
        rgb[k] = static_cast<unsigned char>(10 * k + 3);
    // 3 pixels of 3 bytes are 9, padded to 12 per row, so two rows take 24 bytes.
    std::vector<unsigned char> rgbExpected(24);
    ASSERT_EQ(gluScaleImage(GL_RGB, 3, 2, GL_UNSIGNED_BYTE, rgb.data(), 3, 2, GL_UNSIGNED_BYTE, rgbExpected.data()), 0);
    DynamicArray* bytesOut = array<unsigned char>(context->byteType, {});
    EXPECT_EQ(scale(GL_RGB, 3, 2, array(context->byteType, rgb), 3, 2, bytesOut).error, "");
    // The last row needs no padding after it: 12 + 9 = 21 bytes are enough. Only those are
    // compared, as the padding carries no pixels.
    ASSERT_GE(bytesOut->count(), 21u);
    EXPECT_EQ(std::memcmp(bytesOut->data(), rgbExpected.data(), 21), 0);
}

TEST_F(GLUModuleTest, ImagesGLUCannotUseWhollyAreRefused)
{
    // Exactly enough for 2 x 2 RGBA, so any wider image from the same array is too short.
    const std::vector<float> four(16, 0.5f);
    DynamicArray* floatsIn = array(context->floatType, four);
    struct Case
    {
        const char* what;
        int format, wIn, hIn;
        DynamicArray* in;
        int wOut, hOut;
        const char* error;
    };
    // Each row breaks one condition. A 3 x 2 RGBA input needs 24 floats but has 16; tight RGB rows
    // hold 18 bytes where padded ones need 21; and an output of 2^20 by 2^20 RGBA floats would
    // take 2^44 bytes.
    const Case cases[] = {
        {"int input", GL_RGBA, 2, 2, array(context->intType, std::vector<int>(16)), 4, 2, "arrays incompatable"},
        {"unknown format", 0, 2, 2, floatsIn, 4, 2, "bad argument to function"},
        {"short input", GL_RGBA, 3, 2, floatsIn, 4, 2, "arrays incompatable"},
        {"tight byte RGB rows", GL_RGB, 3, 2, array(context->byteType, std::vector<unsigned char>(18)), 3, 2,
         "arrays incompatable"},
        {"output beyond any array", GL_RGBA, 2, 2, floatsIn, 1 << 20, 1 << 20, "bad argument to function"},
        {"nil input", GL_RGBA, 2, 2, nullptr, 4, 2, "nil argument to function"},
    };
    for (const Case& c : cases)
    {
        // A fresh output for each case, so one case cannot pass or fail through an array that an
        // earlier one changed.
        DynamicArray* out = array(context->floatType, std::vector<float>{7.0f});
        EXPECT_EQ(scale(c.format, c.wIn, c.hIn, c.in, c.wOut, c.hOut, out).error, c.error) << c.what;
    }

    // Negative sizes reach GLU, which refuses them; the output is left alone.
    DynamicArray* out = array(context->floatType, std::vector<float>{7.0f});
    const Outcome negative = scale(GL_RGBA, -2, 2, floatsIn, 4, 2, out);
    EXPECT_EQ(negative.error, "");
    // GLU's own refusal comes back as the return value, not as an exception, unlike the module's
    // checks above.
    EXPECT_EQ(negative.value._int, GLU_INVALID_VALUE);
    ASSERT_EQ(out->count(), 1u);
    // The marker value shows that the output was neither resized nor written.
    EXPECT_EQ(*reinterpret_cast<float*>(out->data()), 7.0f);

    // Larger pack alignments and skipped rows grow what GLU writes.
    glPixelStorei(GL_PACK_ALIGNMENT, 8);
    glPixelStorei(GL_PACK_SKIP_ROWS, 2);
    DynamicArray* packed = array(context->byteType, std::vector<unsigned char>{});
    // The input is read with the unpack settings, which are unchanged, so 24 bytes still suffice
    // for it.
    EXPECT_EQ(scale(GL_RGB, 3, 2, array(context->byteType, std::vector<unsigned char>(24)), 3, 2, packed).error, "");
    // With alignment 8 a 9 byte row takes 16. Two skipped rows and the first image row make 3 x
    // 16, and the last row adds its bare 9 bytes, 57 in all.
    EXPECT_GE(packed->count(), 16u * 3 + 9);
    // Puts back GL's default values for both settings.
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
}

TEST_F(GLUModuleTest, MipmapsReadOnlyWhatTheArrayHolds)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The height is fixed at 4, so the width and format alone decide how much data a call needs.
    auto build = [&](int format, int width, Node* data) {
        return call("gluBuild2DMipmaps",
                    {integer(GL_TEXTURE_2D), integer(GL_RGBA), integer(width), integer(4), integer(format), data});
    };
    // 4 x 4 RGBA is exactly 64 floats, the largest image this array can supply.
    const Outcome built = build(GL_RGBA, 4, node(array(context->floatType, std::vector<float>(64, 0.5f))));
    EXPECT_EQ(built.error, "");
    EXPECT_EQ(built.value._int, 0);
    // Width 8 needs 8 x 4 x 4 = 128 floats, twice what the array holds, so the call must be
    // refused before GLU reads.
    EXPECT_EQ(build(GL_RGBA, 8, node(array(context->floatType, std::vector<float>(64)))).error, "arrays incompatable");
    // A string is accepted as an argument when the call is built, so the function has to reject it
    // at run time.
    EXPECT_EQ(build(GL_RGBA, 4, builder.object(context->stringType, context->stringType->allocate("x"))).error,
              "arrays incompatable");
    // An unknown format yields GLU's error code here, whereas gluScaleImage raises for it.
    EXPECT_EQ(build(0, 4, node(array(context->floatType, std::vector<float>(64)))).value._int, GLU_INVALID_ENUM);
    glDeleteTextures(1, &texture);
}

TEST(GLUScriptTest, ScriptsGetGLUsStrings)
{
    // Declared before the scripts, so the GL context outlives them.
    ZolTest::HeadlessGL gl;
    ScriptedModules scripts;
    EXPECT_EQ(scripts.text("require glu; glu.gluErrorString(glu.GLU_INVALID_ENUM);"),
              reinterpret_cast<const char*>(gluErrorString(GLU_INVALID_ENUM)));
    // No second require: the module's name is still known in the context from the script before.
    EXPECT_EQ(scripts.text("glu.gluGetString(glu.GLU_VERSION);"),
              reinterpret_cast<const char*>(gluGetString(GLU_VERSION)));
}

} // namespace

} // namespace QzTest
