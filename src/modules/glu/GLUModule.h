#ifndef QZ_MODULES_GLU_GLUMODULE_H
#define QZ_MODULES_GLU_GLUMODULE_H

#include "exec/Exception.h"
#include "modules/Module.h"

namespace Qz {

class Node;
class Thread;

// Raised with the calling thread's backtrace.
class IncompatableArraysException : public Exception
{
  public:
    IncompatableArraysException(Thread& thread, Object* object) : Exception(thread, "arrays incompatable", object) {}
};

class BadArgumentException : public Exception
{
  public:
    BadArgumentException(Thread& thread, Object* object) : Exception(thread, "bad argument to function", object) {}
};

// The module "glu": GLU's enumeration constants and a few of its functions
// (mipmaps, image scaling, viewing and projection matrices, error and
// version strings) for scripts that draw with OpenGL. The functions that
// reach GL need a context current on the calling thread.
class GLUModule : public Module
{
  public:
    GLUModule(Context* context, const char* name);
    ~GLUModule() override;

    void load() override;

    static int32_t gluBuild2DMipmaps(const Node& node, Thread& thread);
    static bool gluCheckExtension(const Node& node, Thread& thread);
    static void* gluErrorString(const Node& node, Thread& thread);
    static void* gluGetString(const Node& node, Thread& thread);
    static void gluLookAt(const Node& node, Thread& thread);
    static void gluLookAtv(const Node& node, Thread& thread);
    static void gluOrtho2D(const Node& node, Thread& thread);
    static void gluPerspective(const Node& node, Thread& thread);
    static int32_t gluScaleImage(const Node& node, Thread& thread);
};

} // namespace Qz

#endif
