#ifndef LATTIX_TOKENIZE_H
#define LATTIX_TOKENIZE_H

#include <string>
#include <vector>

namespace lattix {

// Appends to `out`, in order, every non-empty run of characters of `text`
// that holds none of the characters of `delimiters`.
void tokenize(std::vector<std::string>& out, const std::string& text, const std::string& delimiters);

} // namespace lattix

#endif
