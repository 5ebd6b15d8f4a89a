#ifndef QZ_COMPILER_PATTERNACTIONS_H
#define QZ_COMPILER_PATTERNACTIONS_H

#include "compiler/NodeAssembler.h"
#include "core/Name.h"

namespace Qz {

class Node;
class Type;

// The parser's actions for unions, patterns and case statements. Each takes
// the scanner the parser runs with and returns the rule's value; a null
// result (false) means the rule ends in error, its reason reported.
namespace PatternActions {

using Pattern = NodeAssembler::Pattern;

// Unions: the union, pushed as the current scope; one of its tags (no
// payload type: none).
Type* unionPrologue(void* scanner, Name name);
Type* unionTag(void* scanner, Name name, const Type* payload);

// Patterns.
Pattern* namePattern(void* scanner, Name name);
Pattern* wildcardPattern(void* scanner);
// A constant, negated when asked.
Pattern* valuePattern(void* scanner, Node* constant, bool negated);
// The tag alone, or the pattern that the tagged value's payload must match.
Pattern* tagPattern(void* scanner, Type* tag, Pattern* payload);
// "?tuple", "?class_not_tuple" or "?list" over the elements.
Pattern* structuredPattern(void* scanner, Pattern* elements, const char* typePatternName);
Pattern* listPattern(void* scanner, Pattern* elements);
// Elements joined by ":", the last one the tail; one element as it is.
Pattern* consPattern(void* scanner, Pattern* elements);
void appendPattern(void* scanner, Pattern* list, Pattern* pattern);
Node* letInitializer(void* scanner, Pattern* pattern, Node* value);

// Case statements.
Node* caseHeader(void* scanner, Node* value);
Node* caseArmPattern(void* scanner, Pattern* pattern);
Node* caseArm(void* scanner, Node* patternNode, Node* statement);
Node* caseStatement(void* scanner, Node* declaration, NodeList arms);
// A case statement abandoned after an error in one of its arms.
void abandonCase(void* scanner, Node* declaration);

} // namespace PatternActions

} // namespace Qz

#endif
