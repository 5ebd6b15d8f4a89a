/*
 * Lets scripts draw and measure text through the GlyphDraw library. load() binds script names,
 * many of them overloaded, to static node functions that evaluate their arguments in order and
 * call static functions of GlyphDraw, so settings such as the size are held by the library and not
 * by the module. Text to be drawn first passes through removeReturns. Measured boxes go back to
 * the script either whole, as a new float[4] from boxObject, or as a single width or height from
 * extent.
 */
#include "GlyphDrawModule.h"

#include "ModuleArrayTypes.h"
#include "RemoveReturns.h"

#include "compiler/QzLangContext.h"
#include "core/Function.h"
#include "exec/Exception.h"
#include "exec/Node.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "exec/Vector.h"
#include "types/FixedArray.h"
#include "types/FixedArrayType.h"
#include "types/NumberTypes.h"
#include "types/StringType.h"

#include <ZolGlyphDraw/ZolGlyphDraw.h>

#include <cfloat>
#include <cstring>
#include <string>

namespace Qz {

namespace {

using ZolGlyphDraw::GlyphDraw;
using Box = GlyphDraw::Box;
using Vec2 = Vector<float, 2>;
using Vec3 = Vector<float, 3>;
using Vec4 = Vector<float, 4>;

// Returns the string object's own characters, not a copy, so the pointer must not outlive that
// object. Nil raises before the text is read.
const char* textArg(const Node& node, size_t index, Thread& thread)
{
    const auto* s = static_cast<const StringType::String*>(node.arg(index)->evalAs<void*>(thread));
    if (!s) throw NilArgumentException(thread, nullptr);
    return s->text;
}

// The result owns its characters, so it stays usable while the caller evaluates further arguments.
std::string cleanedArg(const Node& node, size_t index, Thread& thread)
{
    return removeReturns(textArg(node, index, thread));
}

float floatArg(const Node& node, size_t index, Thread& thread) { return node.arg(index)->evalAs<float>(thread); }

// Argument `index` when the call has it, else 1.
float optionalFloat(const Node& node, size_t index, Thread& thread)
{
    // The count is that of the actual call, so an optional argument that was left out is never
    // evaluated.
    return node.numArgs() > index ? floatArg(node, index, thread) : 1.0f;
}

// A new float[4]: min x, min y, max x, max y.
void* boxObject(const Box& box, Thread& thread)
{
    auto* c = static_cast<QzLangContext*>(thread.process->context);
    // A size of 4 asks for the fixed array type that bounds and boundsNL declare as their result.
    const auto* type = static_cast<const Class*>(c->arrayType(c->floatType, 1, uint64_t(4)));
    auto* array = static_cast<FixedArray*>(ClassInstance::allocate(type));
    // Four floats in the order scripts index them: a box from (0, -2) to (10, 8) becomes 0, -2,
    // 10, 8.
    const float corners[4] = {box.min.x, box.min.y, box.max.x, box.max.y};
    std::memcpy(array->data(), corners, sizeof corners);
    return array;
}

bool isInfinite(const Box& b)
{
    // Exact comparison is right here, because the limits are marker values and not computed ones.
    // A box with just one side at its limit is treated as an ordinary box.
    return b.min.x == -FLT_MAX && b.min.y == -FLT_MAX && b.max.x == FLT_MAX && b.max.y == FLT_MAX;
}

// The box's size along one axis: 0 when it is empty, the largest float when
// it is the infinite box.
float extent(const Box& b, bool alongX)
{
    // A box inverted along either axis is empty as a whole, so its width is 0 even when only y is
    // inverted.
    if (b.min.x > b.max.x || b.min.y > b.max.y) return 0.0f;
    // Must come before the subtraction, since FLT_MAX - (-FLT_MAX) overflows to infinity.
    if (isInfinite(b)) return FLT_MAX;
    return alongX ? b.max.x - b.min.x : b.max.y - b.min.y;
}

} // namespace

GlyphDrawModule::GlyphDrawModule(Context* context, const char* name) : Module(context, name) {}

GlyphDrawModule::~GlyphDrawModule() = default;

void GlyphDrawModule::load()
{
    auto* c = static_cast<QzLangContext*>(globalModule()->context());
    declareModuleArrayTypes(c);

    using F = Function;
    // Arguments listed after this marker may be left out of a call; the node functions consult
    // numArgs() to find out.
    const auto optional = F::DeclOptional;
    const char* v2 = "vector float[2]";
    // Overloads share a script name and differ in their arguments: size with an int sets the size,
    // and size without one returns it. The template argument of nodeFunc has to agree with the
    // declared return type, as in the two writeAtNL entries, one void and one int.
    Symbol* functions[] = {
        new F(c, "init", nodeFunc<void>(ZolGlyphDraw_init), 0, F::DeclReturn, "void", F::DeclArgs, optional, "string",
              F::DeclEnd),
        new F(c, "writeAt", nodeFunc<void>(writeAt), 0, F::DeclReturn, "void", F::DeclArgs, "float", "float", "string",
              F::DeclEnd),
        new F(c, "writeAt", nodeFunc<void>(writeAt), 0, F::DeclReturn, "void", F::DeclArgs, v2, "string", F::DeclEnd),
        new F(c, "writeAtNL", nodeFunc<void>(writeAtNLf), 0, F::DeclReturn, "void", F::DeclArgs, "float", "float",
              "string", optional, "float", F::DeclEnd),
        new F(c, "writeAtNL", nodeFunc<int32_t>(writeAtNLfv), 0, F::DeclReturn, "int", F::DeclArgs, v2, "string",
              optional, "float", F::DeclEnd),
        new F(c, "size", nodeFunc<void>(setSize), 0, F::DeclReturn, "void", F::DeclArgs, "int", F::DeclEnd),
        new F(c, "size", nodeFunc<int32_t>(getSize), 0, F::DeclReturn, "int", F::DeclEnd),
        new F(c, "bounds", nodeFunc<void*>(bounds), 0, F::DeclReturn, "float[4]", F::DeclArgs, "string", F::DeclEnd),
        new F(c, "boundsNL", nodeFunc<void*>(boundsNL), 0, F::DeclReturn, "float[4]", F::DeclArgs, "string", optional,
              "float", F::DeclEnd),
        new F(c, "color", nodeFunc<void>(color4f), 0, F::DeclReturn, "void", F::DeclArgs, "float", "float", "float",
              optional, "float", F::DeclEnd),
        new F(c, "color", nodeFunc<void>(color3fv), 0, F::DeclReturn, "void", F::DeclArgs, "vector float[3]",
              F::DeclEnd),
        new F(c, "color", nodeFunc<void>(color4fv), 0, F::DeclReturn, "void", F::DeclArgs, "vector float[4]",
              F::DeclEnd),
        new F(c, "width", nodeFunc<float>(width), 0, F::DeclReturn, "float", F::DeclArgs, "string", F::DeclEnd),
        new F(c, "height", nodeFunc<float>(height), 0, F::DeclReturn, "float", F::DeclArgs, "string", F::DeclEnd),
        new F(c, "widthNL", nodeFunc<float>(widthNL), 0, F::DeclReturn, "float", F::DeclArgs, "string", F::DeclEnd),
        new F(c, "heightNL", nodeFunc<float>(heightNL), 0, F::DeclReturn, "float", F::DeclArgs, "string", F::DeclEnd),
        new F(c, "ascenderHeight", nodeFunc<float>(ascenderHeight), 0, F::DeclReturn, "float", F::DeclEnd),
        new F(c, "descenderDepth", nodeFunc<float>(descenderDepth), 0, F::DeclReturn, "float", F::DeclEnd),
    };
    for (Symbol* function : functions)
        addSymbol(function);
}

void GlyphDrawModule::ZolGlyphDraw_init(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    // Leaving the argument out selects the library's parameterless init. Passing nil is not the
    // same thing: textArg raises for it.
    if (node.numArgs() == 0) GlyphDraw::init();
    else if (node.numArgs() == 1) GlyphDraw::init(textArg(node, 0, thread));
}

// Serves both writeAt overloads and tells them apart by argument count: two mean a position vector
// and the text, three mean x, y and the text.
void GlyphDrawModule::writeAt(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    if (node.numArgs() == 2)
    {
        const Vec2 p = node.arg(0)->evalAs<Vec2>(thread);
        GlyphDraw::writeAt(p[0], p[1], cleanedArg(node, 1, thread));
        return;
    }
    // The coordinates are evaluated into locals before the text, because the order would be
    // unspecified if all three were evaluated inside the call.
    const float x = floatArg(node, 0, thread);
    const float y = floatArg(node, 1, thread);
    GlyphDraw::writeAt(x, y, cleanedArg(node, 2, thread));
}

// The value returned by GlyphDraw::writeAtNL is dropped, as this overload is declared void; a
// script that needs it calls the vector form.
void GlyphDrawModule::writeAtNLf(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const float x = floatArg(node, 0, thread);
    const float y = floatArg(node, 1, thread);
    // Evaluated ahead of the optional argument, which keeps the script's order.
    const std::string text = cleanedArg(node, 2, thread);
    GlyphDraw::writeAtNL(x, y, text, optionalFloat(node, 3, thread));
}

// Takes the position as one vector, so the text is argument 1 and the optional float argument 2,
// each one place earlier than in writeAtNLf.
int32_t GlyphDrawModule::writeAtNLfv(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const Vec2 p = node.arg(0)->evalAs<Vec2>(thread);
    const std::string text = cleanedArg(node, 1, thread);
    return int32_t(GlyphDraw::writeAtNL(p[0], p[1], text, optionalFloat(node, 2, thread)));
}

void GlyphDrawModule::setSize(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    GlyphDraw::size(node.arg(0)->evalAs<int32_t>(thread));
}

int32_t GlyphDrawModule::getSize(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return GlyphDraw::size();
}

// The corners are passed on as GlyphDraw reports them, even for an empty or infinite box; width
// and height are the functions that turn those cases into 0 and FLT_MAX.
void* GlyphDrawModule::bounds(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return boxObject(GlyphDraw::bounds(cleanedArg(node, 0, thread)), thread);
}

// The optional float goes to the library unchanged, or as 1 when the call omits it.
void* GlyphDrawModule::boundsNL(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const std::string text = cleanedArg(node, 0, thread);
    return boxObject(GlyphDraw::boundsNL(text, optionalFloat(node, 1, thread)), thread);
}

void GlyphDrawModule::color4f(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const float r = floatArg(node, 0, thread);
    const float g = floatArg(node, 1, thread);
    const float b = floatArg(node, 2, thread);
    // An omitted fourth argument becomes 1, so color(r, g, b) and the three-component vector form
    // set the same colour.
    GlyphDraw::color(r, g, b, optionalFloat(node, 3, thread));
}

void GlyphDrawModule::color3fv(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const Vec3 v = node.arg(0)->evalAs<Vec3>(thread);
    GlyphDraw::color(v[0], v[1], v[2], 1.0f);
}

void GlyphDrawModule::color4fv(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const Vec4 v = node.arg(0)->evalAs<Vec4>(thread);
    GlyphDraw::color(v[0], v[1], v[2], v[3]);
}

// Measures the whole box and keeps one axis. A script that needs both sizes can call bounds and
// measure the text once instead of twice.
float GlyphDrawModule::width(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return extent(GlyphDraw::bounds(textArg(node, 0, thread)), true);
}

float GlyphDrawModule::height(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return extent(GlyphDraw::bounds(textArg(node, 0, thread)), false);
}

// The library's second argument is fixed at 1, the value boundsNL uses when its own is omitted.
// For any other value a script has to work out the size from the boundsNL box.
float GlyphDrawModule::widthNL(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return extent(GlyphDraw::boundsNL(textArg(node, 0, thread), 1.0f), true);
}

float GlyphDrawModule::heightNL(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return extent(GlyphDraw::boundsNL(textArg(node, 0, thread), 1.0f), false);
}

// Takes no text, so the result does not depend on any particular string.
float GlyphDrawModule::ascenderHeight(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return GlyphDraw::globalAscenderHeight();
}

// The library's value is returned with its sign unchanged, so callers must not assume that a depth
// is positive.
float GlyphDrawModule::descenderDepth(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return GlyphDraw::globalDescenderHeight();
}

} // namespace Qz

// The unmangled, exported name is what allows a lookup by name in the shared library. The third
// parameter is unnamed because nothing here uses the process.
extern "C" __attribute__((visibility("default"))) Qz::Module* QzInitialize(const char* name, Qz::Context* context,
                                                                           Qz::Process*)
{
    // Symbols are allocated on the collected heap by their own operator new.
    auto* module = new Qz::GlyphDrawModule(context, name);
    context->globalModule()->addSymbol(module);
    return module;
}
