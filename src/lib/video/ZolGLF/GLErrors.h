#ifndef ZOLGLF_GLERRORS_H
#define ZOLGLF_GLERRORS_H

#include <ZolGLF/GL.h>

#include <string>
#include <string_view>

namespace ZolGLF {

// glGetString, or "" when it gives null.
std::string safeGLGetString(GLenum name);
// "invalid operation", ... or "unknown GL error code: " and the code in decimal.
std::string errorString(GLenum code);

} // namespace ZolGLF

// Reads one OpenGL error. None: returns true, quietly. Otherwise prints
// "GL_ERROR: file::function:line [error text]" (the file without its folders)
// to the standard error stream and returns false. The statement is not printed.
bool zolGlPrintError(std::string_view file, std::string_view function, int line, std::string_view statement);

// Whether the extension string of the current context contains the name.
bool glSupportsExtension(const char* name);

#endif
