#ifndef QZ_COMPILER_CLASSACTIONS_H
#define QZ_COMPILER_CLASSACTIONS_H

#include "compiler/NodeAssembler.h"
#include "core/Name.h"

namespace Qz {

class Node;
class Symbol;

// The parser's actions for classes, interfaces and the tuple and list
// literals. Each takes the scanner the parser runs with; a null result
// means the rule ends in error, its reason reported.
namespace ClassActions {

// The class or interface (by the keyword's token) over the listed bases,
// made the current scope; the list is dropped.
Symbol* prolog(void* scanner, bool isInterface, Name name, SymbolList bases);
// After the body: leaves the type's scope and completes the type; the
// body's statements are dropped.
Symbol* declaration(void* scanner, Symbol* type, NodeList body);
// One element is itself; several make a tuple. The list is dropped.
Node* tuple(void* scanner, NodeList elements);
// The list of the elements; the list is dropped.
Node* list(void* scanner, NodeList elements);

} // namespace ClassActions

} // namespace Qz

#endif
