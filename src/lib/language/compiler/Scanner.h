#ifndef QZ_COMPILER_SCANNER_H
#define QZ_COMPILER_SCANNER_H

#if !defined(yyFlexLexerOnce)
#undef yyFlexLexer
#define yyFlexLexer QZYYFlexLexer
#include <FlexLexer.h>
#endif

#include "compiler/TokenValue.h"

#include <iosfwd>
#include <string>

namespace Qz {

class NodeAssembler;

// The scanner of source text: tokens with their values for the parser, the
// assembler's source position kept up to date, and identifiers classified by
// what the assembler's scopes say they name.
class Scanner : public QZYYFlexLexer
{
  public:
    Scanner(std::istream* in, std::ostream* out) : QZYYFlexLexer(in, out) {}

    // Binds the assembler and starts its position at line 1, char 1.
    void init(const char* sourceName, NodeAssembler* assembler);
    NodeAssembler* assembler() const { return m_assembler; }
    // Where the next token's value goes; cleared here.
    void setValue(TokenValue* value);

    int yylex() override;

  private:
    int yyIdentifier(const char* text);
    int yyCharacter(const char* text, int length);
    int yyInteger(const char* text, int base);
    void yyNewString() { m_string.clear(); }
    void yyAddToString(int32_t c);
    // Appends a code point named by an escape; an invalid one is reported.
    void yyAddEscape(const char* digits, int base);
    int yyReturnString();
    // Position: a token of n bytes, a line end.
    void advance(int n);
    void lineEnd();

    NodeAssembler* m_assembler = nullptr;
    TokenValue* m_value = nullptr;
    std::string m_string;
};

} // namespace Qz

#endif
