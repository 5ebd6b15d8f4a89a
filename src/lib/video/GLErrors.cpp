/*
 * Turns OpenGL's error flag, error codes and driver strings into C++ values. zolGlPrintError
 * fetches the pending error and has errorString word it for stderr, while the two string queries
 * guard against the null that glGetString gives when it fails. A GL context has to be current.
 */
#include "ZolGLF/GLErrors.h"

#include <cstring>
#include <iostream>

namespace ZolGLF {

std::string safeGLGetString(GLenum name)
{
    const GLubyte* text = glGetString(name);
    return text ? std::string(reinterpret_cast<const char*>(text)) : std::string();
}

std::string errorString(GLenum code)
{
    switch (code)
    {
    case GL_NO_ERROR: return "no error";
    case GL_INVALID_ENUM: return "invalid enumerant";
    case GL_INVALID_VALUE: return "invalid value";
    case GL_INVALID_OPERATION: return "invalid operation";
    case GL_STACK_OVERFLOW: return "stack overflow";
    case GL_STACK_UNDERFLOW: return "stack underflow";
    case GL_OUT_OF_MEMORY: return "out of memory";
    case GL_TABLE_TOO_LARGE: return "table too large";
    case GL_INVALID_FRAMEBUFFER_OPERATION: return "invalid framebuffer operation";
    }
    // A code outside the list keeps its decimal value, so 1 gives "unknown GL error code: 1".
    return "unknown GL error code: " + std::to_string(code);
}

} // namespace ZolGLF

bool zolGlPrintError(std::string_view file, std::string_view function, int line, std::string_view)
{
    // glGetError also clears the flag it returns, so the same error is not reported twice.
    const GLenum code = glGetError();
    if (code == GL_NO_ERROR) return true;
    const size_t slash = file.rfind('/');
    // "src/gl/A.cpp" becomes "A.cpp"; a path with no slash is kept whole.
    const std::string_view name = slash == std::string_view::npos ? file : file.substr(slash + 1);
    std::cerr << "GL_ERROR: " << name << "::" << function << ":" << line << " [" << ZolGLF::errorString(code)
              << "]" << std::endl;
    return false;
}

bool glSupportsExtension(const char* name)
{
    const GLubyte* extensions = glGetString(GL_EXTENSIONS);
    if (!extensions || !name) return false;
    return std::strstr(reinterpret_cast<const char*>(extensions), name) != nullptr;
}
