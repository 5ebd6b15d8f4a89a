/*
 * Connects the grammar's rules for unions, patterns and case statements to the node assembler,
 * which every action reaches through the scanner. A union's name is checked and its scope opened
 * before its tags are declared, since tags are checked against the current scope. Patterns are
 * built from the leaves up and then handed to letInitializer or caseArmPattern. A case is opened
 * by caseHeader, gathers arms made from a pattern node and a statement, and is closed by
 * caseStatement or, after an error, by abandonCase.
 */
#include "compiler/PatternActions.h"

#include "compiler/Parse.h"
#include "compiler/QzLangContext.h"
#include "compiler/Scanner.h"
#include "compiler/SymbolQueries.h"
#include "core/Context.h"
#include "core/VariantTagType.h"
#include "core/VariantType.h"
#include "types/VoidType.h"

namespace Qz::PatternActions {

namespace {

NodeAssembler& assembler(void* scanner) { return *static_cast<Scanner*>(scanner)->assembler(); }

// False (reported) when the current scope already holds a type of the name.
bool newTypeName(void* scanner, Name name)
{
    // Only a type declared in the current scope itself clashes.
    const Type* known = typeDeclaredIn(assembler(scanner).scope(), name);
    if (known) ParseError(scanner, "Declaration of \"%s\" shadows existing declaration.", qualifiedName(known).c_str());
    return !known;
}

} // namespace

// The result is not null after a name clash: the error is reported and parsing goes on with a
// union of the same name.
Type* unionPrologue(void* scanner, Name name)
{
    NodeAssembler& a = assembler(scanner);
    if (newTypeName(scanner, name)) return a.declareVariantType(name.c_str());
    // The body is read into a union that no scope holds, so that its tags
    // neither clash with the existing type nor swallow what follows.
    auto* unlisted = new VariantType(a.context(), name.c_str());
    // The ordinary path leaves the union as the current scope, so this one pushes it too and the
    // end of the union finds the same nesting.
    a.pushScope(unlisted, true);
    return unlisted;
}

Type* unionTag(void* scanner, Name name, const Type* payload)
{
    NodeAssembler& a = assembler(scanner);
    if (!newTypeName(scanner, name)) return nullptr;
    // A tag without a payload is declared with the void type, so declareVariantTagType is not
    // handed null.
    const Type* none = static_cast<QzLangContext*>(a.context())->voidType;
    return a.declareVariantTagType(name.c_str(), payload ? payload : none);
}

Pattern* namePattern(void* scanner, Name name) { return assembler(scanner).newPattern(name); }

Pattern* wildcardPattern(void* scanner)
{
    NodeAssembler& a = assembler(scanner);
    // The wildcard is a name pattern with the name "_".
    return a.newPattern(a.context()->internName("_"));
}

Pattern* valuePattern(void* scanner, Node* constant, bool negated)
{
    NodeAssembler& a = assembler(scanner);
    // Negation goes through the ordinary unary operator, which may yield null for a constant it
    // does not take; no pattern is built then.
    Node* value = negated ? a.unaryOperator("-", constant) : constant;
    return value ? a.newPattern(value) : nullptr;
}

Pattern* tagPattern(void* scanner, Type* tag, Pattern* payload)
{
    // A payload pattern is marked with the tag itself, without a wrapper around it. A bare tag
    // needs a pattern to carry the mark, so an empty one is made; the cast of the null picks the
    // overload that takes a node.
    Pattern* pattern = payload ? payload : assembler(scanner).newPattern(static_cast<Node*>(nullptr));
    pattern->constructorType = tag;
    return pattern;
}

Pattern* structuredPattern(void* scanner, Pattern* elements, const char* typePatternName)
{
    return assembler(scanner).newPattern(elements, typePatternName);
}

Pattern* listPattern(void* scanner, Pattern* elements)
{
    NodeAssembler& a = assembler(scanner);
    // The flag says whether the last element is the list's tail: false here, true in consPattern,
    // where x : y : rest has two elements and the tail rest.
    a.unflattenPattern(elements, "?list", false);
    return a.newPattern(elements, "?list");
}

Pattern* consPattern(void* scanner, Pattern* elements)
{
    // A single element involves no ":" and must not be wrapped as a list.
    if (!elements->next) return elements;
    NodeAssembler& a = assembler(scanner);
    a.unflattenPattern(elements, "?list", true);
    return a.newPattern(elements, "?list");
}

void appendPattern(void* scanner, Pattern* list, Pattern* pattern) { assembler(scanner).appendPattern(list, pattern); }

Node* letInitializer(void* scanner, Pattern* pattern, Node* value)
{
    return assembler(scanner).resolvePatterns(pattern, value);
}

Node* caseHeader(void* scanner, Node* value) { return assembler(scanner).beginCase(value, nullptr); }

Node* caseArmPattern(void* scanner, Pattern* pattern)
{
    Node* node = assembler(scanner).casePattern(pattern);
    if (!node) ParseError(scanner, "invalid case pattern");
    return node;
}

Node* caseArm(void* scanner, Node* patternNode, Node* statement)
{
    NodeAssembler& a = assembler(scanner);
    // An arm without a statement gets an empty list, so the assembler sees the same kind of
    // argument either way.
    NodeList statements = statement ? a.newNodeList(statement) : a.emptyNodeList();
    Node* arm = a.casePatternStatement(patternNode, statements);
    if (!arm) ParseError(scanner, "Internal parsing error in case_pattern_statement");
    return arm;
}

Node* caseStatement(void* scanner, Node* declaration, NodeList arms)
{
    return assembler(scanner).finishCase(declaration, arms);
}

void abandonCase(void* scanner, Node* declaration) { assembler(scanner).abandonCase(declaration); }

} // namespace Qz::PatternActions
