#ifndef QZ_MODULES_ARCHIVEEXPRESSION_H
#define QZ_MODULES_ARCHIVEEXPRESSION_H

#include "modules/ArchiveFormat.h"

namespace Qz {

class Function;
class Node;
class Symbol;
class Type;

namespace Archive {

// What an evaluation-tree node is to the archive.
enum class ExpressionKind
{
    Call,
    StackVariable,
    GlobalVariable,
    Constant,
    // A field of a class instance, its object the one argument.
    MemberVariable,
    // A node the archive has no form for (a field of another kind of
    // object, a placeholder, a node without symbol): refused before anything
    // is written.
    Unencodable,
};

// How a value of a type travels: its raw bytes, an object id, or not at all
// (names, handles of other kinds, references, patterns).
enum class ValueForm
{
    Inline,
    Object,
    None,
};

ValueForm valueForm(const Type* type);
// A class declared in the language: a plain class, not a type of the library
// that happens to be a class.
bool isWrittenClass(const Symbol* symbol);
// A type whose objects travel in the object table: strings, dynamic arrays,
// function values, objects of written classes, union objects and regexes.
bool isArchivedObjectType(const Type* type);
// A type whose objects a union object may hold in place and the archive
// rebuilds there: strings, dynamic arrays, function values and objects of
// written classes.
bool isInPlacePayloadType(const Type* type);
// A field a class declares in the language, as opposed to the fields built-in
// types and class layouts make for themselves.
bool isPlainMember(const Symbol* symbol);
ExpressionKind expressionKind(const Node* node);
// The function whose frame holds a stack variable, or null.
const Function* owningFunction(const Symbol* symbol);
// A method, or a function of an interface: a call of it may find what to
// run from its object at run time.
bool isDispatched(const Function* function);
// The op of a call node: OpNoOp, OpPartialCall, OpMethodCall, OpExactCall or OpCall.
OpCode callOp(const Node* node);
// How deep expressions and child lists may nest in an archive.
constexpr int maximumExpressionDepth() { return 2000; }

} // namespace Archive
} // namespace Qz

#endif
