%code top {
// Parser of the typed-property text form.
#include "QELParse.h"
}

%code requires {
#include <cstdint>
class QELFlexLexer;
struct QELTypeValue
{
    int code;
    std::uint32_t size;
    std::uint32_t x, y, z, w;
};
}

%code {
#include "Qel/Reader.h"
#include "TextValues.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

// The trace switch is process-wide and atomic; the generated driver reads it here.
#define QELdebug QELtraceEnabled()
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

int QELlex(QELSTYPE* value, QELFlexLexer* lexer) { return lexer->lex(value); }
// The prefixed error function would share its name with the error token.
#undef yyerror
#define yyerror QELsyntaxError
void QELsyntaxError(QELFlexLexer* lexer, const char* message) { QELParseError(lexer, "%s", message); }

#define READER (lexer->reader())

namespace {

Qel::TypeSpec typeSpec(const QELTypeValue& t)
{
    Qel::TypeSpec spec;
    spec.type = Qel::DataType(t.code);
    spec.size = t.size;
    spec.dims = {t.x, t.y, t.z, t.w};
    return spec;
}

QELTypeValue typeValue(int code, std::uint32_t x, std::uint32_t y = 0, std::uint32_t z = 0, std::uint32_t w = 0)
{
    return QELTypeValue{code, 0, x, y, z, w};
}

} // namespace
}

%define api.pure full
%define api.prefix {QEL}
%define parse.trace
%define parse.error simple
%parse-param {QELFlexLexer* lexer}
%lex-param {QELFlexLexer* lexer}

%union {
    int integer;
    double number;
    QELTypeValue type;
}

%token <integer> QEL_STRINGCONST 258
%token <integer> QEL_INTCONST 259
%token <number> QEL_FLOATCONST 260
%token QEL_QELID 261 QEL_AS 262
%token QEL_INTTYPE 263 QEL_FLOATTYPE 264 QEL_DOUBLETYPE 265 QEL_STRINGTYPE 266
%token QEL_HALFTYPE 267 QEL_BOOLTYPE 268 QEL_SHORTTYPE 269 QEL_BYTETYPE 270
%token QEL_ELLIPSIS 271

%type <integer> interp_string_opt basic_type complex_element_list atomic_value_list
%type <integer> string_value_list numeric_value_list int_num
%type <number> float_num
%type <type> type extents

%%

file
    : QEL_QELID { READER.beginHeader(4); } object_list { READER.endFile(); }
    | QEL_QELID '(' QEL_INTCONST ')' { READER.beginHeader(unsigned($3)); } object_list { READER.endFile(); }
    ;

object_list
    : object
    | object_list object
    ;

object
    : QEL_STRINGCONST '{' { READER.beginObject(unsigned($1), READER.internString("object"), 1); }
      component_list_opt '}'
    | QEL_STRINGCONST ':' QEL_STRINGCONST '{' { READER.beginObject(unsigned($1), unsigned($3), 1); }
      component_list_opt '}'
    | QEL_STRINGCONST ':' QEL_STRINGCONST '(' QEL_INTCONST ')' '{'
      { READER.beginObject(unsigned($1), unsigned($3), unsigned($5)); }
      component_list_opt '}'
    ;

interp_string_opt
    : %empty { $$ = int(READER.internString("")); }
    | QEL_AS QEL_STRINGCONST { $$ = $2; }
    ;

component_list_opt
    : %empty
    | component_list
    ;

component_list
    : component
    | component_list component
    ;

property_list_opt
    : %empty
    | property_list
    ;

property_list
    : property
    | property_list property
    ;

component
    : QEL_STRINGCONST interp_string_opt '{'
      {
          if (!READER.beginComponent(unsigned($1), unsigned($2)))
          {
              QELParseError(lexer, "%s", READER.why().c_str());
              YYABORT;
          }
      }
      component_block '}' { READER.endComponent(); }
    ;

/* A component's own properties come before its child components. */
component_block
    : property_list_opt component_list_opt
    | property_list_opt component_list type
      {
          QELParseError(lexer, "property declarations must proceed component declarations in same scope");
          YYABORT;
      }
    ;

property
    : type QEL_STRINGCONST interp_string_opt '='
      {
          if (!READER.beginProperty(unsigned($2), unsigned($3), typeSpec($1)))
          {
              QELParseError(lexer, "%s", READER.why().c_str());
              YYABORT;
          }
      }
      property_value
    ;

property_value
    : atomic_value { if (!QELEndSingleValue(lexer)) YYABORT; }
    | '[' complex_element_list ']' { if (!QELEndValueList(lexer, $2 != 0)) YYABORT; }
    ;

type
    : basic_type { $$ = typeValue($1, 1); }
    | basic_type extents { $$ = $2; $$.code = $1; }
    | basic_type extents '[' QEL_INTCONST ']' { $$ = $2; $$.code = $1; $$.size = std::uint32_t($4); }
    ;

extents
    : '[' QEL_INTCONST ']' { $$ = typeValue(0, std::uint32_t($2)); }
    | '[' QEL_INTCONST ',' QEL_INTCONST ']' { $$ = typeValue(0, std::uint32_t($2), std::uint32_t($4)); }
    | '[' QEL_INTCONST ',' QEL_INTCONST ',' QEL_INTCONST ']'
      { $$ = typeValue(0, std::uint32_t($2), std::uint32_t($4), std::uint32_t($6)); }
    | '[' QEL_INTCONST ',' QEL_INTCONST ',' QEL_INTCONST ',' QEL_INTCONST ']'
      { $$ = typeValue(0, std::uint32_t($2), std::uint32_t($4), std::uint32_t($6), std::uint32_t($8)); }
    ;

basic_type
    : QEL_FLOATTYPE { $$ = Qel::Float; }
    | QEL_INTTYPE { $$ = Qel::Int; }
    | QEL_STRINGTYPE { $$ = Qel::String; }
    | QEL_SHORTTYPE { $$ = Qel::Short; }
    | QEL_BYTETYPE { $$ = Qel::Byte; }
    | QEL_HALFTYPE { $$ = Qel::Half; }
    | QEL_BOOLTYPE { $$ = Qel::Boolean; }
    | QEL_DOUBLETYPE { $$ = Qel::Double; }
    ;

complex_element_list
    : %empty { $$ = 0; }
    | element_list { $$ = 0; }
    | element_list QEL_ELLIPSIS { $$ = 1; }
    ;

element_list
    : element
    | element_list element
    ;

element
    : atomic_value
    | '[' atomic_value_list ']' { if (!QELCheckElement(lexer, unsigned($2))) YYABORT; }
    ;

atomic_value_list
    : string_value_list
    | numeric_value_list
    ;

string_value_list
    : string_value { $$ = 1; }
    | string_value_list string_value { $$ = $1 + 1; }
    ;

numeric_value_list
    : numeric_value { $$ = 1; }
    | numeric_value_list numeric_value { $$ = $1 + 1; }
    ;

atomic_value
    : string_value
    | numeric_value
    ;

string_value
    : QEL_STRINGCONST { if (!QELAddString(lexer, unsigned($1))) YYABORT; }
    ;

numeric_value
    : float_num { if (!QELAddFloat(lexer, $1)) YYABORT; }
    | int_num { if (!QELAddInt(lexer, $1)) YYABORT; }
    ;

float_num
    : QEL_FLOATCONST { $$ = $1; }
    | '-' QEL_FLOATCONST { $$ = -$2; }
    ;

int_num
    : QEL_INTCONST { $$ = $1; }
    | '-' QEL_INTCONST { $$ = int(0u - unsigned($2)); }
    ;

%%

namespace {
std::atomic<int> traceSwitch{0};
}

int QELtraceEnabled() { return traceSwitch.load(std::memory_order_relaxed); }
void QELtraceToggle() { traceSwitch.fetch_xor(1, std::memory_order_relaxed); }
void QELtraceReset() { traceSwitch.store(0, std::memory_order_relaxed); }

namespace {

void report(QELFlexLexer* lexer, bool error, const char* format, va_list arguments)
{
    char message[256];
    std::vsnprintf(message, sizeof message, format, arguments);
    if (error)
        lexer->reader().parseError(message);
    else
        lexer->reader().parseWarning(message);
}

} // namespace

void QELParseError(QELFlexLexer* lexer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    report(lexer, true, format, arguments);
    va_end(arguments);
}

void QELParseWarning(QELFlexLexer* lexer, const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    report(lexer, false, format, arguments);
    va_end(arguments);
}

bool QELParse(Qel::Reader& reader, std::istream& in)
{
    QELtraceReset();
    QELFlexLexer lexer(reader, in);
    return QELparse(&lexer) == 0 && !lexer.fatal();
}
