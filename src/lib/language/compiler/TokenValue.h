#ifndef QZ_COMPILER_TOKENVALUE_H
#define QZ_COMPILER_TOKENVALUE_H

#include "compiler/NodeAssembler.h"
#include "core/Name.h"

#include <cstdint>

namespace Qz {

class Function;
class Node;
class Object;
class Symbol;
class Type;

// The parser's value cell: what a token carries, and what a rule of the
// grammar hands to the rules above it. The scanner clears the cell before
// each token and fills the one field its token uses.
struct TokenValue
{
    Name name;
    int64_t integer;
    float real;
    bool boolean;
    // An operator's text, NUL-terminated.
    char text[4];
    // A string constant's object.
    Object* string;
    // Symbols, modules, member variables, symbolic constants, type modifiers.
    Symbol* symbol;
    Type* type;
    Node* node;
    Node* second;
    NodeList nodes;
    SymbolList symbols;
    NameList names;
    Function* function;
    NodeAssembler::Pattern* pattern;
};

} // namespace Qz

#endif
