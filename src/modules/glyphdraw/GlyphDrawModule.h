#ifndef QZ_MODULES_GLYPHDRAW_GLYPHDRAWMODULE_H
#define QZ_MODULES_GLYPHDRAW_GLYPHDRAWMODULE_H

#include "modules/Module.h"

#include <cstdint>

namespace Qz {

class Node;
class Thread;

// The module "glyphdraw": the text renderer for scripts. Each system thread
// that runs a script has its own renderer state (size, colour, font); the
// drawing and measuring functions need an OpenGL context current on it.
class GlyphDrawModule : public Module
{
  public:
    GlyphDrawModule(Context* context, const char* name);
    ~GlyphDrawModule() override;

    void load() override;

    static void ZolGlyphDraw_init(const Node& node, Thread& thread);
    static void writeAt(const Node& node, Thread& thread);
    static void writeAtNLf(const Node& node, Thread& thread);
    static int32_t writeAtNLfv(const Node& node, Thread& thread);
    static void setSize(const Node& node, Thread& thread);
    static int32_t getSize(const Node& node, Thread& thread);
    static void* bounds(const Node& node, Thread& thread);
    static void* boundsNL(const Node& node, Thread& thread);
    static void color4f(const Node& node, Thread& thread);
    static void color3fv(const Node& node, Thread& thread);
    static void color4fv(const Node& node, Thread& thread);
    static float width(const Node& node, Thread& thread);
    static float height(const Node& node, Thread& thread);
    static float widthNL(const Node& node, Thread& thread);
    static float heightNL(const Node& node, Thread& thread);
    static float ascenderHeight(const Node& node, Thread& thread);
    static float descenderDepth(const Node& node, Thread& thread);
};

} // namespace Qz

#endif
