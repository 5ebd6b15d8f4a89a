#ifndef ZOLUTIL_PATH_H
#define ZOLUTIL_PATH_H

#include <cstdio>
#include <string>

namespace ZolUtil {

// Whether the path is a URL: a scheme (a letter, then letters, digits, '+',
// '-' or '.') followed by "://".
bool pathIsURL(const std::string& path);

// Whether something (a file or a directory) exists at the path.
bool fileExists(const std::string& path);

// Whether the process may write to the path.
bool isWritable(const std::string& path);

// The C library's fopen; null when the file cannot be opened.
std::FILE* fopen(const std::string& path, const char* mode);

// The text after the last dot of the last path component, without the dot;
// "" when that component has no dot.
std::string extension(const std::string& path);

// The last component of a path ("c.exr" for "/a/b/c.exr").
std::string basename(const std::string& path);

// The path in normal form: '\' becomes '/', repeated '/' and "." components
// go, ".." removes the component before it where there is one, and a trailing
// '/' goes (the root stays "/"). URLs are returned unchanged.
std::string pathConform(const std::string& path);

} // namespace ZolUtil

#endif
