#ifndef ZOLGLF_GL_H
#define ZOLGLF_GL_H

// The OpenGL API with the extension entry points declared (the frame-buffer
// EXT entry points are exported by the GL library).
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>

#endif
