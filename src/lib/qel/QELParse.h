#ifndef QEL_QELPARSE_H
#define QEL_QELPARSE_H

// The text form's scanner state and the entry point of its parser.

#include <istream>
#include <string>

namespace Qel {
class Reader;
}

// One scan of one text file: the generated reentrant scanner, the stream it
// reads, the reader it reports to and the string constant being collected.
class QELFlexLexer
{
  public:
    QELFlexLexer(Qel::Reader& reader, std::istream& in);
    ~QELFlexLexer();
    QELFlexLexer(const QELFlexLexer&) = delete;
    QELFlexLexer& operator=(const QELFlexLexer&) = delete;

    // Sets the reader's line and character to 1.
    void init();
    // The next token; a fatal scanner error is reported and ends the parse.
    int lex(void* value);

    void yyNewString() { m_string.clear(); }
    void yyAddToString(char c) { m_string += c; }
    unsigned yyReturnString();
    void advance(int length);
    void lineBreak();
    // Fills the scanner's buffer from the stream; a failing stream is fatal.
    size_t input(char* buffer, size_t size);

    // Fatal scanner errors end the parse (thrown to `lex`), never the process.
    [[noreturn]] static void LexerError(const char* message);

    Qel::Reader& reader() { return m_reader; }
    bool fatal() const { return m_fatal; }

  private:
    Qel::Reader& m_reader;
    std::istream& m_in;
    std::string m_string;
    void* m_scanner = nullptr;
    bool m_fatal = false;
};

// Parses the text form from `in` into `reader`; true on success.
bool QELParse(Qel::Reader& reader, std::istream& in);

void QELParseError(QELFlexLexer* lexer, const char* format, ...) __attribute__((format(printf, 2, 3)));
void QELParseWarning(QELFlexLexer* lexer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The process-wide parser trace switch, toggled by the scanner.
int QELtraceEnabled();
void QELtraceToggle();
void QELtraceReset();

#endif
