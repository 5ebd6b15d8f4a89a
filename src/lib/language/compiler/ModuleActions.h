#ifndef QZ_COMPILER_MODULEACTIONS_H
#define QZ_COMPILER_MODULEACTIONS_H

#include "compiler/NodeAssembler.h"
#include "core/Name.h"

namespace Qz {

class Node;
class Object;
class Symbol;
class Type;

// The parser's actions for module bodies, require, use and documentation.
// A null result means the rule ends in error, its reason reported where
// there is one.
namespace ModuleActions {

// Opens the body of the module of that name (made when missing) or of a
// known module: its scope and its frame.
Symbol* openModule(void* scanner, Name name);
Symbol* reopenModule(void* scanner, Symbol* module);
// Closes the body: the call that initialises the module, null for a body
// without statements.
Node* moduleBody(void* scanner, Symbol* module, NodeList statements);
// Closes the frame and scope of a body the parser gave up.
void abandonModule(void* scanner, Symbol* module);
// The module loaded from the module path; one report per directory
// searched when it is not found.
Symbol* require(void* scanner, Name name);
// Loads the module as require does and makes its names visible until the
// enclosing scope ends.
Symbol* use(void* scanner, Name name);
Symbol* useScope(void* scanner, Symbol* scope);

// Documentation blocks, and texts for one name (the empty name: the next
// declaration), of one type when given.
void beginDocumentationBlock(void* scanner);
void endDocumentationBlock(void* scanner);
void document(void* scanner, Name name, Object* text, Type* type);
// "a.b".
Name qualifiedName(void* scanner, Name left, Name right);

} // namespace ModuleActions

} // namespace Qz

#endif
