#ifndef QZ_COMPILER_PARSE_H
#define QZ_COMPILER_PARSE_H

namespace Qz {

class Node;
class NodeAssembler;
class Process;

// One compilation of the context's input stream into the assembler's
// process: the process, or null when a type parse finds no type. A parse the
// parser gives up (recovery that meets the end, nesting beyond its stacks)
// throws ParseSyntaxException like any other compile error.
Process* Parse(const char* sourceName, NodeAssembler* assembler);

// Reports of the parser's actions at the scanner's position, printf-style
// and cut at 255 characters: an error sets the assembler's error flag.
void ParseError(void* scanner, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ParseWarning(void* scanner, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "operator+ is not defined for: string + bool" for an operator no overload
// of which takes the operands (either may be null).
void OpError(void* scanner, const char* op, const Node* left, const Node* right);
// "Can't locate module named ..." once per directory of the module path.
void ModuleLocationError(void* scanner, const char* name);

} // namespace Qz

#endif
