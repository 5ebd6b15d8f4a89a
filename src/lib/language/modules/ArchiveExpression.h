#ifndef QZ_MODULES_ARCHIVEEXPRESSION_H
#define QZ_MODULES_ARCHIVEEXPRESSION_H

#include "modules/ArchiveFormat.h"

namespace Qz {

class Node;
class Type;

namespace Archive {

// What an evaluation-tree node is to the archive.
enum class ExpressionKind
{
    Call,
    StackVariable,
    GlobalVariable,
    Constant,
    // A node the archive has no form for (a member variable, a placeholder,
    // a node without symbol): refused before anything is written.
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
ExpressionKind expressionKind(const Node* node);
// The op of a call node: OpNoOp, OpPartialCall, OpMethodCall, OpExactCall or OpCall.
OpCode callOp(const Node* node);
// How deep expressions and child lists may nest in an archive.
constexpr int maximumExpressionDepth() { return 2000; }

} // namespace Archive
} // namespace Qz

#endif
