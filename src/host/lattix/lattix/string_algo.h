#ifndef LATTIX_STRING_ALGO_H
#define LATTIX_STRING_ALGO_H

#include <string>

namespace lattix {

// Word-wraps `text` so that lines stay within `width` characters where they
// can: at a `separator` that would let a line run past the width, `line_break`
// is written in the separator's place. A word longer than the width keeps a
// line of its own; line breaks already in the text start a new line.
std::string wrap(const std::string& text, char separator, const std::string& line_break, int width);

// The last component of a path ("c" for "/a/b/c" and for "a/b/c/"); "/" for "/".
std::string basename(const std::string& path);

} // namespace lattix

#endif
