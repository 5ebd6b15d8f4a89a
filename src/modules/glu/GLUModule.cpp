/*
 * Makes GLU's constants and functions callable from scripts. load() adds the constants and then
 * the function symbols, each bound to a static node function that evaluates its arguments in
 * order, converts them and calls the library. For the image functions, imageArray derives the GL
 * value type from the script array, and checkReadable or sizeForWriting settles the array's size
 * from the pixel-store state before GLU gets a raw pointer. That state is read at the time of the
 * call, so the script's earlier pixel-store settings count.
 */
#include "GLUModule.h"

#include "GLUConstants.h"
#include "GLUImageExtent.h"
#include "ModuleArrayTypes.h"

#include "compiler/QzLangContext.h"
#include "core/Function.h"
#include "core/SymbolicConstant.h"
#include "exec/BoolType.h"
#include "exec/Node.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "exec/Vector.h"
#include "types/DynamicArray.h"
#include "types/DynamicArrayType.h"
#include "types/NumberTypes.h"
#include "types/StringType.h"

#include <GL/glu.h>

#include <cstdint>
#include <limits>
#include <optional>

namespace Qz {

namespace {

using Vec3 = Vector<float, 3>;

QzLangContext* languageContext(Thread& thread) { return static_cast<QzLangContext*>(thread.process->context); }

// The dynamic array of argument `index` and the GL type of its values.
struct ImageArray
{
    DynamicArray* array;
    GLenum type;
    // The size of one GL value, not of one array element: a vec3f element holds three values of 4
    // bytes each.
    int valueBytes;
};

// Nil raises NilArgumentException; an object that is not a dynamic array, or whose elements have
// no GL type here, raises IncompatableArraysException. Whatever is returned therefore has a
// non-null array and a matching GL type.
ImageArray imageArray(const Node& node, size_t index, Thread& thread)
{
    auto* object = static_cast<Object*>(node.arg(index)->evalAs<void*>(thread));
    if (!object) throw NilArgumentException(thread, nullptr);
    // gluBuild2DMipmaps declares its data argument as ?class, so the object need not be a dynamic
    // array. The cast settles that before the object is used as one.
    const auto* arrayType = dynamic_cast<const DynamicArrayType*>(object->type);
    if (!arrayType) throw IncompatableArraysException(thread, nullptr);
    const QzLangContext* c = languageContext(thread);
    const Type* element = arrayType->elementType();
    auto* array = static_cast<DynamicArray*>(object);
    // Vector arrays go to GLU as plain runs of floats, so they share the type of a float array.
    // Element types are compared by pointer with the context's own type objects.
    if (element == c->floatType || element == c->vec3fType || element == c->vec4fType)
        return {array, GL_FLOAT, int(sizeof(GLfloat))};
    if (element == c->byteType) return {array, GL_UNSIGNED_BYTE, 1};
    throw IncompatableArraysException(thread, nullptr);
}

// GLU reads the whole image it is given: refuse an array that holds less.
void checkReadable(const ImageArray& image, int32_t width, int32_t height, int components, Thread& thread)
{
    const std::optional<uint64_t> bytes =
        imageExtent(PixelStore::unpack(), width, height, components, image.valueBytes);
    // An extent that overflowed 64 bits is refused with the same exception as one the array is too
    // short for.
    if (!bytes || *bytes > image.array->size()) throw IncompatableArraysException(thread, nullptr);
}

// Sizes the output to width x height x components elements, and more when
// GLU's pack state (row alignment, length and skips) writes beyond them.
void sizeForWriting(const ImageArray& image, int32_t width, int32_t height, int components, Thread& thread)
{
    const std::optional<uint64_t> bytes = imageExtent(PixelStore::pack(), width, height, components, image.valueBytes);
    const uint64_t elementBytes = image.array->elementSize();
    // Width and height must not be negative here, since the conversion would turn them into huge
    // counts; gluScaleImage tests the signs first. Two such 32-bit sizes times at most four
    // components still fit in 64 bits.
    const uint64_t pixels = uint64_t(width) * uint64_t(height) * uint64_t(components);
    if (!bytes) throw BadArgumentException(thread, nullptr);
    // The extent is rounded up to whole elements. A 3 x 2 RGB image in a byte array has 18 values,
    // but with pack alignment 4 and no skips GLU writes up to byte 21, so the array gets 21
    // elements.
    const uint64_t elements = std::max(pixels, (*bytes + elementBytes - 1) / elementBytes);
    // Tested before the resize, so a refused request leaves the array as it was.
    if (elements > uint64_t(std::numeric_limits<int32_t>::max())) throw BadArgumentException(thread, nullptr);
    image.array->resize(size_t(elements));
}

// GLU returns null for a code or name it does not know; that becomes a script exception here
// instead of a string built from a null pointer.
void* newString(Thread& thread, const GLubyte* text)
{
    if (!text) throw BadArgumentException(thread, nullptr);
    return StringType::of(thread)->allocate(reinterpret_cast<const char*>(text));
}

// The argument is evaluated as the float its signature declares and only then widened to the
// double GLU takes, which loses nothing.
double floatArg(const Node& node, size_t index, Thread& thread) { return node.arg(index)->evalAs<float>(thread); }

} // namespace

GLUModule::GLUModule(Context* context, const char* name) : Module(context, name) {}

GLUModule::~GLUModule() = default;

void GLUModule::load()
{
    auto* c = static_cast<QzLangContext*>(context());
    declareModuleArrayTypes(c);

    using F = Function;
    const char* f = "float";
    const char* v3 = "vector float[3]";
    // The template argument of nodeFunc follows the declared return type, with void* for a string.
    // The two gluLookAt entries share a script name and differ in their arguments: nine floats or
    // three vectors.
    Symbol* functions[] = {
        new F(c, "gluBuild2DMipmaps", nodeFunc<int32_t>(gluBuild2DMipmaps), 0, F::DeclReturn, "int", F::DeclArgs, "int",
              "int", "int", "int", "int", "?class", F::DeclEnd),
        new F(c, "gluCheckExtension", nodeFunc<bool>(gluCheckExtension), 0, F::DeclReturn, "bool", F::DeclArgs,
              "string", "string", F::DeclEnd),
        new F(c, "gluErrorString", nodeFunc<void*>(gluErrorString), 0, F::DeclReturn, "string", F::DeclArgs, "int",
              F::DeclEnd),
        new F(c, "gluGetString", nodeFunc<void*>(gluGetString), 0, F::DeclReturn, "string", F::DeclArgs, "int",
              F::DeclEnd),
        new F(c, "gluLookAt", nodeFunc<void>(gluLookAt), 0, F::DeclReturn, "void", F::DeclArgs, f, f, f, f, f, f, f, f,
              f, F::DeclEnd),
        new F(c, "gluLookAt", nodeFunc<void>(gluLookAtv), 0, F::DeclReturn, "void", F::DeclArgs, v3, v3, v3,
              F::DeclEnd),
        new F(c, "gluOrtho2D", nodeFunc<void>(gluOrtho2D), 0, F::DeclReturn, "void", F::DeclArgs, f, f, f, f,
              F::DeclEnd),
        new F(c, "gluPerspective", nodeFunc<void>(gluPerspective), 0, F::DeclReturn, "void", F::DeclArgs, f, f, f, f,
              F::DeclEnd),
        new F(c, "gluScaleImage", nodeFunc<int32_t>(gluScaleImage), 0, F::DeclReturn, "int", F::DeclArgs, "int", "int",
              "int", "?dyn_array", "int", "int", "?dyn_array", F::DeclEnd),
    };
    for (size_t i = 0; i < gluConstantCount; ++i)
        addSymbol(new SymbolicConstant(c, gluConstants[i].name, "int", Value::holding(int32_t(gluConstants[i].value))));
    for (Symbol* function : functions)
        addSymbol(function);
}

int32_t GLUModule::gluBuild2DMipmaps(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const int32_t target = node.arg(0)->evalAs<int32_t>(thread);
    const int32_t internalFormat = node.arg(1)->evalAs<int32_t>(thread);
    const int32_t width = node.arg(2)->evalAs<int32_t>(thread);
    const int32_t height = node.arg(3)->evalAs<int32_t>(thread);
    const int32_t format = node.arg(4)->evalAs<int32_t>(thread);
    const ImageArray data = imageArray(node, 5, thread);
    // GLU refuses negative sizes and formats it does not know before reading.
    const int components = componentsOfFormat(format);
    // A zero width or height gives an extent of 0, so even an empty array passes. When the test is
    // skipped, the call still goes to GLU, and the script receives its error code.
    if (components && width >= 0 && height >= 0) checkReadable(data, width, height, components, thread);
    // The value type comes from the array and not from the script, so it cannot disagree with the
    // elements GLU reads.
    return ::gluBuild2DMipmaps(GLenum(target), internalFormat, width, height, GLenum(format), data.type,
                               data.array->data());
}

bool GLUModule::gluCheckExtension(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    node.arg(0)->evalAs<void*>(thread);
    node.arg(1)->evalAs<void*>(thread);
    return false;
}

void* GLUModule::gluErrorString(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return newString(thread, ::gluErrorString(GLenum(node.arg(0)->evalAs<int32_t>(thread))));
}

void* GLUModule::gluGetString(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return newString(thread, ::gluGetString(GLenum(node.arg(0)->evalAs<int32_t>(thread))));
}

void GLUModule::gluLookAt(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    double v[9];
    // A loop fixes the order in which the script's expressions run. Evaluated inside the call
    // below, they could run in any order, since C++ leaves that open for function arguments.
    for (size_t i = 0; i < 9; ++i)
        v[i] = floatArg(node, i, thread);
    ::gluLookAt(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

// The vector form of gluLookAt: the same nine numbers reach GLU, taken from three vectors, with
// each component widened from float to double by the call.
void GLUModule::gluLookAtv(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const Vec3 eye = node.arg(0)->evalAs<Vec3>(thread);
    const Vec3 center = node.arg(1)->evalAs<Vec3>(thread);
    const Vec3 up = node.arg(2)->evalAs<Vec3>(thread);
    ::gluLookAt(eye[0], eye[1], eye[2], center[0], center[1], center[2], up[0], up[1], up[2]);
}

void GLUModule::gluOrtho2D(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // Declarators in one declaration are initialised from left to right, so the script's arguments
    // are still evaluated first to last.
    const double left = floatArg(node, 0, thread), right = floatArg(node, 1, thread);
    const double bottom = floatArg(node, 2, thread), top = floatArg(node, 3, thread);
    ::gluOrtho2D(left, right, bottom, top);
}

void GLUModule::gluPerspective(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // Stored in locals for the same reason as in gluOrtho2D: the order of evaluation stays that of
    // the script call.
    const double fovy = floatArg(node, 0, thread), aspect = floatArg(node, 1, thread);
    const double zNear = floatArg(node, 2, thread), zFar = floatArg(node, 3, thread);
    ::gluPerspective(fovy, aspect, zNear, zFar);
}

// Scales one image into another array, which is resized to take the result. The return value is
// GLU's own error code, while problems with the arrays or the format raise exceptions.
int32_t GLUModule::gluScaleImage(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const int32_t format = node.arg(0)->evalAs<int32_t>(thread);
    const int32_t widthIn = node.arg(1)->evalAs<int32_t>(thread);
    const int32_t heightIn = node.arg(2)->evalAs<int32_t>(thread);
    const ImageArray in = imageArray(node, 3, thread);
    const int32_t widthOut = node.arg(4)->evalAs<int32_t>(thread);
    const int32_t heightOut = node.arg(5)->evalAs<int32_t>(thread);
    const ImageArray out = imageArray(node, 6, thread);
    const int components = componentsOfFormat(format);
    // An unknown format raises here, unlike in gluBuild2DMipmaps, which passes it on for GLU to
    // reject. Past this point the component count is at least 1.
    if (!components) throw BadArgumentException(thread, nullptr);
    // GLU answers negative sizes with GLU_INVALID_VALUE before touching either
    // array.
    if (widthIn >= 0 && heightIn >= 0 && widthOut >= 0 && heightOut >= 0)
    {
        // The input comes first, so an input that is too short raises before the output array has
        // been resized.
        checkReadable(in, widthIn, heightIn, components, thread);
        sizeForWriting(out, widthOut, heightOut, components, thread);
    }
    // The data pointers are fetched only now, after the resize, because resizing can move an
    // array's storage.
    return ::gluScaleImage(GLenum(format), widthIn, heightIn, in.type, in.array->data(), widthOut, heightOut, out.type,
                           out.array->data());
}

} // namespace Qz

// C linkage keeps the name unmangled and the visibility attribute exports it, so the entry can be
// looked up by name in the shared library.
extern "C" __attribute__((visibility("default"))) Qz::Module* QzInitialize(const char* name, Qz::Context* context,
                                                                           Qz::Process*)
{
    // Symbols are allocated on the collected heap by their own operator new.
    auto* module = new Qz::GLUModule(context, name);
    context->globalModule()->addSymbol(module);
    return module;
}
