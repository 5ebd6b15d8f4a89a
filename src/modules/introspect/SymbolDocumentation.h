#ifndef QZ_MODULES_INTROSPECT_SYMBOLDOCUMENTATION_H
#define QZ_MODULES_INTROSPECT_SYMBOLDOCUMENTATION_H

#include <string>

namespace Qz {

class Process;
class Symbol;

// The documentation of a symbol, and with `all` of every symbol of the
// overload chain it starts, with the members of types and modules sorted by
// name and documented in turn: as plain text indented by `indent`, as HTML
// and as Texinfo.
std::string textDocSymbol(Process* process, const Symbol* symbol, int indent, bool all);
std::string htmlDocSymbol(const Symbol* symbol, bool all);
std::string texiDocSymbol(const Symbol* symbol, bool all);

} // namespace Qz

#endif
