/* The grammar of the language: an LALR(1) parser generated with bison. */

%code requires {
#include "compiler/TokenValue.h"
}

%code provides {
int QZYYlex(Qz::TokenValue* value, void* scanner);
}

%code top {
#include "exec/Collector.h"
// Grown parser stacks hold nodes and strings: the collector must see them.
#define YYMALLOC GC_MALLOC_UNCOLLECTABLE
#define YYFREE GC_FREE
}

%code {
#include "compiler/ClassActions.h"
#include "compiler/ExpressionActions.h"
#include "compiler/FunctionActions.h"
#include "compiler/ModuleActions.h"
#include "compiler/NodeAssembler.h"
#include "compiler/Parse.h"
#include "compiler/PatternActions.h"
#include "compiler/QzLangContext.h"
#include "compiler/Scanner.h"
#include "compiler/StatementActions.h"
#include "compiler/TryCatchActions.h"

#include "core/Function.h"
#include "core/Variable.h"
#include "exec/Node.h"
#include "exec/StructuralFunctions.h"

namespace QzStatements = Qz::StatementActions;
namespace QzClasses = Qz::ClassActions;
namespace QzTryCatch = Qz::TryCatchActions;
namespace QzModules = Qz::ModuleActions;

#include <cstring>

// The prefixed name of yyerror is also the error token's; the parser's
// reports go to a function of another name.
#undef yyerror
#define yyerror QZYYreportError
static void QZYYreportError(void* scanner, const char* message);

#define QZ_ASSEMBLER (static_cast<Qz::Scanner*>(scanner)->assembler())
#define QZ_CONTEXT (static_cast<Qz::QzLangContext*>(QZ_ASSEMBLER->context()))

namespace QzActions = Qz::ExpressionActions;
namespace QzPatterns = Qz::PatternActions;
namespace QzFunctions = Qz::FunctionActions;
using QzKind = Qz::FunctionActions::Kind;

// The rule's pattern into the value cell, or the end of the rule in error.
#define QZ_PATTERN(CELL, VALUE)                                                                                        \
    do                                                                                                                 \
    {                                                                                                                  \
        Qz::NodeAssembler::Pattern* pattern_ = (VALUE);                                                                \
        CELL = {};                                                                                                     \
        CELL.pattern = pattern_;                                                                                       \
        if (!pattern_) QZ_END_IN_ERROR;                                                                                \
    } while (0)

// The rule's node (a type) into the value cell, or the end of the rule in
// error when there is none.
#define QZ_NODE(CELL, VALUE)                                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        Qz::Node* node_ = (VALUE);                                                                                     \
        CELL = {};                                                                                                     \
        CELL.node = node_;                                                                                             \
        if (!node_ || !QZ_ASSEMBLER->withinNestingLimit(node_)) QZ_END_IN_ERROR;                                        \
    } while (0)
#define QZ_TYPE_VALUE(CELL, VALUE)                                                                                     \
    do                                                                                                                 \
    {                                                                                                                  \
        Qz::Type* type_ = (VALUE);                                                                                     \
        CELL = {};                                                                                                     \
        CELL.type = type_;                                                                                             \
        if (!type_) QZ_END_IN_ERROR;                                                                                   \
    } while (0)
// A function's header: the function, or a stand-in after a failed declaration
// (the cell's flag set), which its body is compiled into and then dropped.
#define QZ_PROLOG(CELL, ...)                                                                                           \
    do                                                                                                                 \
    {                                                                                                                  \
        bool failed_ = false;                                                                                          \
        const bool clean_ = !QZ_ASSEMBLER->errorReported();                                                           \
        Qz::Function* function_ = QzFunctions::prolog(scanner, __VA_ARGS__, failed_);                                  \
        CELL = {};                                                                                                     \
        CELL.function = function_;                                                                                     \
        CELL.boolean = failed_;                                                                                        \
        CELL.integer = clean_;                                                                                         \
        if (!function_) QZ_END_IN_ERROR;                                                                               \
    } while (0)
// The header's function with its body; nothing after a failed declaration or
// a body that reported errors of its own (what remains of that body is left
// out, so that it is not reported again).
#define QZ_DEFINITION(CELL, PROLOG, BODY)                                                                              \
    do                                                                                                                 \
    {                                                                                                                  \
        const bool failed_ = (PROLOG).boolean;                                                                         \
        const bool bodyFailed_ = (PROLOG).integer && QZ_ASSEMBLER->errorReported();                                   \
        Qz::Function* function_ = QzFunctions::body(scanner, (PROLOG).function, bodyFailed_ ? nullptr : (BODY));       \
        CELL = {};                                                                                                     \
        if (failed_ || bodyFailed_) break;                                                                             \
        CELL.function = function_;                                                                                     \
        if (!function_) QZ_END_IN_ERROR;                                                                               \
    } while (0)
// The rule's symbol into the value cell, or the end of the rule in error
// when there is none.
#define QZ_SYMBOL_VALUE(CELL, VALUE)                                                                                   \
    do                                                                                                                 \
    {                                                                                                                  \
        Qz::Symbol* symbol_ = (VALUE);                                                                                 \
        CELL = {};                                                                                                     \
        CELL.symbol = symbol_;                                                                                         \
        if (!symbol_) QZ_END_IN_ERROR;                                                                                 \
    } while (0)
// Appends a node to the list being built.
#define QZ_APPEND(LIST, NODE) ((LIST).vector->push_back(NODE))

// Ends the rule in error. The action has reported why; should nothing have
// been reported yet, "syntax error" is, so that no statement silently drops
// out of a program that would then run.
#define QZ_END_IN_ERROR                                                                                                \
    do                                                                                                                 \
    {                                                                                                                  \
        if (!QZ_ASSEMBLER->errorReported()) Qz::ParseError(scanner, "syntax error");                                  \
        YYERROR;                                                                                                       \
    } while (0)

// The symbol a cell holds: a symbol or module, or a type.
#define QZ_SYMBOL_OF(CELL) ((CELL).symbol ? (CELL).symbol : static_cast<Qz::Symbol*>((CELL).type))
// A rule that adds no statement; false ends it in error.
#define QZ_NO_STATEMENT(CELL, OK)                                                                                      \
    do                                                                                                                 \
    {                                                                                                                  \
        const bool ok_ = (OK);                                                                                         \
        CELL = {};                                                                                                     \
        if (!ok_) QZ_END_IN_ERROR;                                                                                     \
    } while (0)

// Only types are compilation units of a type parse.
#define QZ_NOT_A_TYPE_UNIT                                                                                             \
    do                                                                                                                 \
    {                                                                                                                  \
        if (QZ_CONTEXT->typeParseMode)                                                                                 \
        {                                                                                                              \
            Qz::ParseError(scanner, "internal error: expected type name");                                            \
            QZ_END_IN_ERROR;                                                                                           \
        }                                                                                                              \
    } while (0)
}

%define api.prefix {QZYY}
%define api.pure full
%define api.value.type {Qz::TokenValue}
%define parse.error simple
%define parse.trace
/* Default reductions only where a state can do nothing else: after an error,
   the state that holds both the whole unit's error and a statement's error
   waits for the next token, so "error ;" recovers at the next semicolon
   instead of closing the unit there and then. */
%define lr.default-reduction consistent
%param {void* scanner}

/* The else of "if (a) if (b) x; else y;" belongs to the inner if. */
%expect 1

/* Where a text could end a construct or go on, it goes on: a name directly
   followed by "(" is called, "if (a) -b;" is a statement, "C a : b" gives C
   the pattern a : b, and "(()" opens the call operator's name. Rules marked
   SHORTER give way to these tokens. */
%precedence SHORTER
%precedence '(' ')' '[' '-' '+' '*' ':' QZ_OP_INC

%token QZ_IDENTIFIER QZ_INTCONST QZ_FLOATCONST QZ_BOOLCONST QZ_CHARCONST QZ_STRINGCONST
%token QZ_OP_ASSIGN QZ_OP_INC QZ_OP_SYMASSIGN QZ_EQ QZ_NEQ
%token QZ_SYMBOL QZ_PREFIXEDSYMBOL QZ_TYPE QZ_TYPECONSTRUCTOR QZ_TYPEMODIFIER QZ_MODULESYMBOL
%token QZ_MEMBERVARIABLE QZ_SYMBOLICCONST QZ_CONSTRUCT
%token QZ_NIL QZ_IF QZ_ELSE QZ_THEN QZ_CASE QZ_DO QZ_FOR QZ_LET QZ_FOREACH QZ_FORINDEX QZ_REPEAT
%token QZ_WHILE QZ_BREAK QZ_CONTINUE QZ_TRY QZ_CATCH QZ_CONST QZ_THROW QZ_RETURN QZ_REQUIRE QZ_USE
%token QZ_GLOBAL QZ_YIELD QZ_CLASS QZ_INTERFACE QZ_METHOD QZ_MODULE QZ_FUNCTION QZ_DOCUMENTATION
%token QZ_UNION QZ_TYPE_KEY QZ_ALIAS QZ_OPERATOR
%token QZ_DOUBLEDOT QZ_ELLIPSIS QZ_QUADRUPLEDOT QZ_DOUBLEARROW QZ_ARROW QZ_RSHIFT QZ_LSHIFT
%token QZ_LESSEQUALS QZ_GREATEREQUALS QZ_EQUALS QZ_NOTEQUALS QZ_LOGICAND QZ_LOGICOR
/* Declared kinds that nothing produces. */
%token QZ_OBJECTCONST QZ_VARIABLEATTRIBUTE QZ_KIND_KEY QZ_DOUBLECOLON QZ_LAMBDA QZ_TEMPLATE
%token QZ_VARIABLE QZ_CALL QZ_JUSTIF

/* A rule that ends in error leaves what its opening parts set up: as the
   parser drops those parts to recover, the scopes (and a module's frame)
   they opened close. */
%destructor { QzStatements::closeScope(scanner, $$.symbol); } block_scope
%destructor { QzModules::abandonModule(scanner, $$.symbol); } module_prolog
%destructor { QzFunctions::abandon(scanner, $$.function); } function_prolog lambda_prolog
%destructor { QzPatterns::abandonCase(scanner, $$.node); } case_prolog
%destructor { QzStatements::closeScope(scanner, $$.type); } variant_prolog
/* A list under construction that the parser drops gives its elements back:
   lists lie one after the other at the end of one vector, so they would
   otherwise join the list that encloses it. */
%destructor { QZ_ASSEMBLER->removeNodeList($$.nodes); } statement_list case_pattern_statement_list catch_clause_list
%destructor { QZ_ASSEMBLER->removeNodeList($$.nodes); } initializer_list let_initializer_list for_index_init_expressions
%destructor { QZ_ASSEMBLER->removeNodeList($$.nodes); } argument_list argument_list_opt argument_slot_list
%destructor { QZ_ASSEMBLER->removeNodeList($$.nodes); } argument_slot_list_opt tuple_expression list_element_list
%destructor { QZ_ASSEMBLER->removeNodeList($$.nodes); } aggregate_initializer_list aggregate_next_field_type
%destructor { QZ_ASSEMBLER->removeSymbolList($$.symbols); } parameter_list type_list class_or_interface_imp_opt
%destructor { QZ_ASSEMBLER->removeNameList($$.names); } identifier_or_initializer_symbol_list

%start compilation_unit

%%

/* Rules that make nothing of their own (a list of declarations, a
   documentation entry, an empty part) give an empty value. */

compilation_unit
    : expression                    { QZ_NOT_A_TYPE_UNIT; QZ_ASSEMBLER->setProcessRoot($1.node); }
    | %empty                        { QZ_NOT_A_TYPE_UNIT; }
    | statement_list                {
                                        QZ_NOT_A_TYPE_UNIT;
                                        QzStatements::statementUnit(scanner, $1.nodes);
                                    }
    | type                          {
                                        QZ_CONTEXT->parsedType = $1.type;
                                        if (!QZ_CONTEXT->typeParseMode && QZ_ASSEMBLER->errorReported())
                                            QZ_ASSEMBLER->setProcessRoot(nullptr);
                                    }
    | error                         {
                                        if (QZ_CONTEXT->typeParseMode)
                                            QZ_CONTEXT->parsedType = nullptr;
                                        else
                                            QZ_ASSEMBLER->setProcessRoot(nullptr);
                                    }
    ;

statement_list
    : statement                     {
                                        Qz::Node* first = $1.node;
                                        $$ = {};
                                        $$.nodes = QZ_ASSEMBLER->emptyNodeList();
                                        if (!QzStatements::appendStatement(scanner, $$.nodes, first)) QZ_END_IN_ERROR;
                                    }
    | statement_list statement      {
                                        $$ = $1;
                                        if (!QzStatements::appendStatement(scanner, $1.nodes, $2.node))
                                            QZ_END_IN_ERROR;
                                    }
    ;

statement
    : ';'                           { QZ_NODE($$, QzStatements::nothing(scanner)); }
    | expression_statement
    | if_statement
    | case_statement
    | iteration_statement
    | compound_statement
    | declaration_statement
    | break_or_continue_statement
    | return_statement
    | try_catch_statement
    | throw_statement
    | module_statement
    | documentation_module
    | error ';'                     { $$ = {}; }
    | type_or_function_declaration
    | documentation_statement
    | require_statement
    | use_statement
    | symbolic_statement
    ;

type_or_function_declaration_list
    : type_or_function_declaration
    | type_or_function_declaration_list type_or_function_declaration { $$ = {}; }
    ;

type_or_function_declaration
    : function_declaration
    | type_declaration
    ;

type_declaration
    : class_or_interface_declaration
    | variant_type_declaration
    ;

module_prolog
    : QZ_MODULE identifier_or_symbol { QZ_SYMBOL_VALUE($$, QzModules::openModule(scanner, $2.name)); }
    | QZ_MODULE module              { QZ_SYMBOL_VALUE($$, QzModules::reopenModule(scanner, $2.symbol)); }
    ;

/* Its value is the call that initialises the module (null for a body
   without statements), a statement of the enclosing body. */
module_statement
    : module_prolog '{' statement_list '}' {
                                        Qz::Node* initialisation = QzModules::moduleBody(scanner, $1.symbol, $3.nodes);
                                        $$ = {};
                                        $$.node = initialisation;
                                    }
    ;

/* These add no statement: their symbol is in the cell, the node stays null. */
require_statement
    : QZ_REQUIRE identifier ';'     { QZ_SYMBOL_VALUE($$, QzModules::require(scanner, $2.name)); }
    | QZ_REQUIRE module ';'         { $$ = {}; $$.symbol = $2.symbol; }
    ;

use_statement
    : QZ_USE identifier ';'         { QZ_SYMBOL_VALUE($$, QzModules::use(scanner, $2.name)); }
    | QZ_USE module ';'             { QZ_SYMBOL_VALUE($$, QzModules::useScope(scanner, $2.symbol)); }
    | QZ_USE primary_type ';'       { QZ_SYMBOL_VALUE($$, QzModules::useScope(scanner, $2.type)); }
    ;

sym_assign_op
    : QZ_OP_SYMASSIGN
    ;

symbolic_statement
    : identifier sym_assign_op symbol_type_or_module ';'          { QZ_NO_STATEMENT($$, QzStatements::alias(scanner, $1.name, QZ_SYMBOL_OF($3))); }
    | QZ_ALIAS identifier '=' symbol_type_or_module ';'           { QZ_NO_STATEMENT($$, QzStatements::alias(scanner, $2.name, QZ_SYMBOL_OF($4))); }
    | type_or_module sym_assign_op symbol_type_or_module ';'      { QZ_NO_STATEMENT($$, QzStatements::selfDefinition(scanner, QZ_SYMBOL_OF($1), QZ_SYMBOL_OF($3))); }
    | QZ_ALIAS type_or_module '=' symbol_type_or_module ';'       { QZ_NO_STATEMENT($$, QzStatements::selfDefinition(scanner, QZ_SYMBOL_OF($2), QZ_SYMBOL_OF($4))); }
    | identifier sym_assign_op value_expression ';'               { QZ_NO_STATEMENT($$, QzStatements::constantDefinition(scanner, $1.name, $3.node, false)); }
    | identifier sym_assign_op '-' value_expression ';'           { QZ_NO_STATEMENT($$, QzStatements::constantDefinition(scanner, $1.name, $4.node, true)); }
    | QZ_ALIAS identifier '=' value_expression ';'                { QZ_NO_STATEMENT($$, QzStatements::constantDefinition(scanner, $2.name, $4.node, false)); }
    ;

documentation_module
    : QZ_DOCUMENTATION '{' { QzModules::beginDocumentationBlock(scanner); } documentation_declaration_list '}' {
                                        QzModules::endDocumentationBlock(scanner);
                                        $$ = {};
                                    }
    ;

documentation_declaration_list
    : documentation_declaration
    | documentation_declaration_list documentation_declaration    { $$ = {}; }
    ;

documentation_declaration
    : documentation_identifier QZ_STRINGCONST                     {
                                        QzModules::document(scanner, $1.name, $2.string, nullptr);
                                        $$ = {};
                                    }
    | documentation_identifier type QZ_STRINGCONST                {
                                        QzModules::document(scanner, $1.name, $3.string, $2.type);
                                        $$ = {};
                                    }
    | QZ_STRINGCONST                                              {
                                        QzModules::document(scanner, QZ_CONTEXT->internName(""), $1.string, nullptr);
                                        $$ = {};
                                    }
    ;

documentation_identifier
    : identifier_or_symbol_or_module_or_type
    | documentation_identifier '.' identifier_or_symbol_or_module_or_type {
                                        Qz::Name name = QzModules::qualifiedName(scanner, $1.name, $3.name);
                                        $$ = {};
                                        $$.name = name;
                                    }
    ;

documentation_statement
    : QZ_DOCUMENTATION documentation_declaration                  { $$ = {}; }
    ;

variant_tag
    : identifier_or_symbol_or_module_or_type                      { QZ_TYPE_VALUE($$, QzPatterns::unionTag(scanner, $1.name, nullptr)); }
    | identifier_or_symbol_or_module_or_type type                 { QZ_TYPE_VALUE($$, QzPatterns::unionTag(scanner, $1.name, $2.type)); }
    ;

variant_tag_list
    : variant_tag
    | variant_tag_list '|' variant_tag                            { $$ = $3; }
    ;

variant_prolog
    : QZ_UNION identifier_or_symbol_or_module_or_type             { QZ_TYPE_VALUE($$, QzPatterns::unionPrologue(scanner, $2.name)); }
    ;

variant_type_declaration
    : variant_prolog '{' type_or_function_declaration_list variant_tag_list '}' { QzStatements::closeScope(scanner, $1.type); $$ = {}; }
    | variant_prolog '{' variant_tag_list '}'                     { QzStatements::closeScope(scanner, $1.type); $$ = {}; }
    /* A union whose tag failed is closed at its brace like the others. */
    | variant_prolog '{' error '}'  { QzStatements::closeScope(scanner, $1.type); $$ = {}; }
    ;

class_or_interface_declaration
    : class_or_interface_prolog '{' statement_list '}'            {
                                        Qz::Symbol* type = QzClasses::declaration(scanner, $1.symbol, $3.nodes);
                                        $$ = {};
                                        $$.symbol = type;
                                    }
    ;

class_or_interface
    : QZ_CLASS                      { $$ = {}; $$.integer = QZ_CLASS; }
    | QZ_INTERFACE                  { $$ = {}; $$.integer = QZ_INTERFACE; }
    ;

class_or_interface_imp_opt
    : %empty                        { $$ = {}; $$.symbols = QZ_ASSEMBLER->emptySymbolList(); }
    | ':' type_list                 { $$ = $2; }
    ;

class_or_interface_prolog
    : class_or_interface identifier_or_symbol_or_module_or_type class_or_interface_imp_opt {
                                        Qz::Symbol* type = QzClasses::prolog(scanner, $1.integer == QZ_INTERFACE, $2.name, $3.symbols);
                                        $$ = {};
                                        $$.symbol = type;
                                        if (!type) QZ_END_IN_ERROR;
                                    }
    ;

parameter_assignment
    : %empty                        { $$ = {}; }
    | '=' conditional_expression    { QZ_NODE($$, QzFunctions::parameterDefault(scanner, $2.node)); }
    ;

parameter
    : declaration_type              { QZ_SYMBOL_VALUE($$, QzFunctions::parameter(scanner, $1.type, Qz::Name(), nullptr)); }
    | declaration_type identifier_or_symbol parameter_assignment  {
                                        QZ_SYMBOL_VALUE($$, QzFunctions::parameter(scanner, $1.type, $2.name, $3.node));
                                    }
    ;

parameter_list
    : parameter                     {
                                        Qz::Symbol* first = $1.symbol;
                                        $$ = {};
                                        $$.symbols = QzFunctions::firstParameter(scanner, static_cast<Qz::ParameterVariable*>(first));
                                    }
    | parameter_list ',' parameter  {
                                        $$ = $1;
                                        if (!QzFunctions::appendParameter(scanner, $1.symbols, static_cast<Qz::ParameterVariable*>($3.symbol)))
                                            QZ_END_IN_ERROR;
                                    }
    | %empty                        { $$ = {}; $$.symbols = QZ_ASSEMBLER->emptySymbolList(); }
    ;

function_prolog
    : QZ_OPERATOR identifier '(' type ';' parameter_list ')'                      { QZ_PROLOG($$, QzKind::Operator, $2.name, $4.type, $6.symbols); }
    | QZ_OPERATOR identifier '(' parameter_list ')'                               { QZ_PROLOG($$, QzKind::Operator, $2.name, nullptr, $4.symbols); }
    | QZ_FUNCTION identifier_or_symbol_or_type '(' type ';' parameter_list ')'    { QZ_PROLOG($$, QzKind::Function, $2.name, $4.type, $6.symbols); }
    | QZ_FUNCTION identifier_or_symbol_or_type '(' parameter_list ')'             { QZ_PROLOG($$, QzKind::Function, $2.name, nullptr, $4.symbols); }
    | QZ_METHOD identifier_or_symbol_or_type '(' type ';' parameter_list ')'      { QZ_PROLOG($$, QzKind::Method, $2.name, $4.type, $6.symbols); }
    | QZ_METHOD identifier_or_symbol_or_type '(' parameter_list ')'               { QZ_PROLOG($$, QzKind::Method, $2.name, nullptr, $4.symbols); }
    ;

/* A function declaration adds no statement. */
function_declaration
    : function_prolog compound_statement                          { QZ_DEFINITION($$, $1, $2.node); }
    | function_prolog ';'                                         { QZ_DEFINITION($$, $1, nullptr); }
    ;

lambda_prolog
    : QZ_FUNCTION '(' type ';' parameter_list ')'                 { QZ_PROLOG($$, QzKind::Lambda, Qz::Name(), $3.type, $5.symbols); }
    | QZ_FUNCTION '(' parameter_list ')'                          { QZ_PROLOG($$, QzKind::Lambda, Qz::Name(), nullptr, $3.symbols); }
    ;

lambda_value_expression
    : lambda_prolog compound_statement                            { QZ_DEFINITION($$, $1, $2.node); }
    ;

compound_statement
    : '{' block_scope statement_list '}'                          { QZ_NODE($$, QzStatements::block(scanner, $2.symbol, $3.nodes)); }
    ;

/* The scope of a block, a loop or a catch clause. */
block_scope
    : %empty                        { $$ = {}; $$.symbol = QzStatements::openScope(scanner); }
    ;

/* The scope of a case arm, closed with the arm or with the whole case. */
anonymous_scope
    : %empty                        { $$ = {}; QzStatements::openScope(scanner); }
    ;

for_init_expression
    : assignment_expression
    | declaration
    ;

for_each_init_expressions
    : identifier_or_initializer_symbol ';' expression             {
                                        Qz::Node* collection = $3.node;
                                        QZ_NODE($$, QzStatements::forEachVariable(scanner, $1.name, collection));
                                        $$.second = collection;
                                    }
    ;

for_index_init_expressions
    : identifier_or_initializer_symbol_list ';' expression        {
                                        bool failed = false;
                                        Qz::NodeList header = QzStatements::forIndexHeader(scanner, $1.names, $3.node, failed);
                                        $$ = {};
                                        $$.nodes = header;
                                        if (failed) QZ_END_IN_ERROR;
                                    }
    ;

iteration_statement
    : QZ_FOR block_scope '(' for_init_expression ';' expression_or_true ';' assignment_expression ')' statement {
                                        QZ_NODE($$, QzStatements::forStatement(scanner, $2.symbol, $4.node, $6.node, $8.node, $10.node));
                                    }
    | QZ_FOREACH block_scope '(' for_each_init_expressions ')' statement          {
                                        QZ_NODE($$, QzStatements::forEachStatement(scanner, $2.symbol, $4.node, $4.second, $6.node));
                                    }
    | QZ_FORINDEX block_scope '(' for_index_init_expressions ')' statement        {
                                        QZ_NODE($$, QzStatements::forIndexStatement(scanner, $2.symbol, $4.nodes, $6.node));
                                    }
    | QZ_WHILE '(' expression ')' statement                                       { QZ_NODE($$, QzStatements::whileStatement(scanner, $3.node, $5.node)); }
    | QZ_REPEAT '(' expression ')' statement                                      { QZ_NODE($$, QzStatements::repeatStatement(scanner, $3.node, $5.node)); }
    | QZ_DO statement QZ_WHILE '(' expression ')'                                 { QZ_NODE($$, QzStatements::doWhileStatement(scanner, $2.node, $5.node)); }
    | QZ_CONSTRUCT block_scope '(' for_init_expression ';' argument_list_opt ')' statement {
                                        QZ_ASSEMBLER->removeNodeList($6.nodes);
                                        QzStatements::closeScope(scanner, $2.symbol);
                                        $$ = {};
                                        Qz::ParseError(scanner, "Not implemented yet.");
                                        QZ_END_IN_ERROR;
                                    }
    | QZ_CONSTRUCT block_scope '(' argument_list_opt ')' statement                {
                                        QZ_ASSEMBLER->removeNodeList($4.nodes);
                                        QzStatements::closeScope(scanner, $2.symbol);
                                        $$ = {};
                                        Qz::ParseError(scanner, "Not implemented yet.");
                                        QZ_END_IN_ERROR;
                                    }
    ;

if_statement
    : QZ_IF '(' expression ')' statement                          { QZ_NODE($$, QzStatements::ifStatement(scanner, $3.node, $5.node, nullptr)); }
    | QZ_IF '(' expression ')' statement QZ_ELSE statement        { QZ_NODE($$, QzStatements::ifStatement(scanner, $3.node, $5.node, $7.node)); }
    ;

case_prolog
    : QZ_CASE '(' expression ')'    { QZ_NODE($$, QzPatterns::caseHeader(scanner, $3.node)); }
    ;

/* A case statement whose arm failed is left at its closing brace, its
   scopes closed, so that what follows compiles as it would without it. */
case_statement
    : case_prolog '{' case_pattern_statement_list '}'             {
                                        Qz::Node* node = QzPatterns::caseStatement(scanner, $1.node, $3.nodes);
                                        $$ = {};
                                        $$.node = node;
                                        if (!node) YYERROR;
                                    }
    | case_prolog '{' error '}'     { $$ = {}; QzPatterns::abandonCase(scanner, $1.node); }
    ;

case_pattern
    : anonymous_scope pattern       { QZ_NODE($$, QzPatterns::caseArmPattern(scanner, $2.pattern)); }
    ;

case_pattern_statement
    : case_pattern QZ_ARROW statement                             { QZ_NODE($$, QzPatterns::caseArm(scanner, $1.node, $3.node)); }
    ;

case_pattern_statement_list
    : case_pattern_statement        { $$ = {}; $$.nodes = QZ_ASSEMBLER->newNodeList($1.node); }
    | case_pattern_statement_list case_pattern_statement          { $$ = $1; QZ_APPEND($$.nodes, $2.node); }
    ;

return_statement
    : QZ_RETURN ';'                 { QZ_NODE($$, QzFunctions::returnStatement(scanner, nullptr)); }
    | QZ_RETURN expression ';'      { QZ_NODE($$, QzFunctions::returnStatement(scanner, $2.node)); }
    ;

break_or_continue_statement
    : QZ_BREAK ';'                  { $$ = {}; $$.node = QzStatements::jump(scanner, "__break"); }
    | QZ_CONTINUE ';'               { $$ = {}; $$.node = QzStatements::jump(scanner, "__continue"); }
    ;

throw_statement
    : QZ_THROW expression ';'       { QZ_NODE($$, QzTryCatch::throwValue(scanner, $2.node)); }
    | QZ_THROW ';'                  { QZ_NODE($$, QzTryCatch::rethrow(scanner)); }
    ;

try_catch_statement
    : QZ_TRY compound_statement catch_clause_list                 { QZ_NODE($$, QzTryCatch::tryCatch(scanner, $2.node, $3.nodes)); }
    ;

catch_clause
    : QZ_CATCH block_scope '(' catch_declaration ')' compound_statement {
                                        QZ_NODE($$, QzTryCatch::catchClause(scanner, $2.symbol, $4.node, $6.node));
                                    }
    ;

catch_clause_list
    : catch_clause                  {
                                        Qz::Node* first = $1.node;
                                        $$ = {};
                                        $$.nodes = QzTryCatch::firstCatchClause(scanner, first);
                                    }
    | catch_clause_list catch_clause                              { $$ = $1; QZ_APPEND($$.nodes, $2.node); }
    ;

catch_declaration
    : declaration_type identifier_or_initializer_symbol           {
                                        QZ_NODE($$, QzTryCatch::catchDeclaration(scanner, $1.type, $2.name));
                                    }
    | QZ_ELLIPSIS                   { $$ = {}; }
    ;

declaration_statement
    : declaration ';'
    ;

declaration
    : declaration_type { QzStatements::beginDeclaration(scanner, $1.type, false); } initializer_list {
                                        QZ_NODE($$, QzStatements::declaration(scanner, $3.nodes, true));
                                    }
    | QZ_LET { QzStatements::beginDeclaration(scanner, nullptr, false); } let_initializer_list {
                                        QZ_NODE($$, QzStatements::declaration(scanner, $3.nodes, false));
                                    }
    | QZ_GLOBAL declaration_type { QzStatements::beginDeclaration(scanner, $2.type, true); } initializer_list {
                                        QZ_NODE($$, QzStatements::declaration(scanner, $4.nodes, true));
                                    }
    | QZ_GLOBAL QZ_LET { QzStatements::beginDeclaration(scanner, nullptr, true); } let_initializer_list {
                                        QZ_NODE($$, QzStatements::declaration(scanner, $4.nodes, false));
                                    }
    ;

declaration_type
    : type                          {
                                        Qz::Type* declared = QzStatements::declarationType(scanner, $1.type);
                                        $$ = {};
                                        $$.type = declared;
                                        if (!declared) QZ_END_IN_ERROR;
                                    }
    ;

let_initializer_list
    : let_initializer               {
                                        Qz::Node* first = $1.node;
                                        $$ = {};
                                        $$.nodes = QZ_ASSEMBLER->newNodeList(first);
                                    }
    | let_initializer_list ',' let_initializer                    { $$ = $1; QZ_APPEND($$.nodes, $3.node); }
    ;

let_initializer
    : pattern '=' conditional_expression                          {
                                        QZ_NODE($$, QzPatterns::letInitializer(scanner, $1.pattern, $3.node));
                                    }
    ;

initializer_list
    : initializer                   {
                                        const Qz::Name name = $1.name;
                                        Qz::Node* value = $1.node;
                                        $$ = {};
                                        $$.nodes = QZ_ASSEMBLER->emptyNodeList();
                                        if (!QzStatements::initializer(scanner, $$.nodes, name, value)) QZ_END_IN_ERROR;
                                    }
    | initializer_list ',' initializer {
                                        $$ = $1;
                                        if (!QzStatements::initializer(scanner, $1.nodes, $3.name, $3.node))
                                            QZ_END_IN_ERROR;
                                    }
    ;

/* The declarator's name and initial value (none without "="); the list
   above declares it. */
initializer
    : identifier_or_initializer_symbol                            { $$ = {}; $$.name = $1.name; }
    | identifier_or_initializer_symbol '=' conditional_expression { $$ = {}; $$.name = $1.name; $$.node = $3.node; }
    | identifier_or_initializer_symbol '=' aggregate_initializer  { $$ = {}; $$.name = $1.name; $$.node = $3.node; }
    ;

pattern
    : cons_pattern %prec SHORTER    { QZ_PATTERN($$, QzPatterns::consPattern(scanner, $1.pattern)); }
    ;

cons_pattern
    : primary_pattern
    | cons_pattern ':' primary_pattern                            { QzPatterns::appendPattern(scanner, $1.pattern, $3.pattern); }
    ;

primary_pattern
    : identifier_or_initializer_symbol                            { QZ_PATTERN($$, QzPatterns::namePattern(scanner, $1.name)); }
    | constant_suffix               { QZ_PATTERN($$, QzPatterns::valuePattern(scanner, $1.node, false)); }
    | '-' constant_suffix           { QZ_PATTERN($$, QzPatterns::valuePattern(scanner, $2.node, true)); }
    | type_constructor              { QZ_PATTERN($$, QzPatterns::tagPattern(scanner, $1.type, nullptr)); }
    | type_constructor pattern      { QZ_PATTERN($$, QzPatterns::tagPattern(scanner, $1.type, $2.pattern)); }
    | '_'                           { QZ_PATTERN($$, QzPatterns::wildcardPattern(scanner)); }
    | '(' pattern_list ')'          { QZ_PATTERN($$, QzPatterns::structuredPattern(scanner, $2.pattern, "?tuple")); }
    | '{' pattern_list '}'          { QZ_PATTERN($$, QzPatterns::structuredPattern(scanner, $2.pattern, "?class_not_tuple")); }
    | '[' pattern_list ']'          { QZ_PATTERN($$, QzPatterns::listPattern(scanner, $2.pattern)); }
    ;

pattern_list
    : pattern
    | pattern_list ',' pattern      { QzPatterns::appendPattern(scanner, $1.pattern, $3.pattern); }
    ;

identifier_or_initializer_symbol
    : identifier
    | initializer_symbol
    ;

identifier_or_initializer_symbol_list
    : identifier_or_initializer_symbol                            {
                                        Qz::Name name = $1.name;
                                        $$ = {};
                                        $$.names = QZ_ASSEMBLER->newNameList(name);
                                    }
    | identifier_or_initializer_symbol_list ',' identifier_or_initializer_symbol { $$ = $1; $$.names.vector->push_back($3.name); }
    ;

initializer_symbol
    : symbol                        {
                                        Qz::Name name = QzStatements::initializerSymbol(scanner, $1.symbol);
                                        $$ = {};
                                        $$.name = name;
                                        if (name.isNull()) QZ_END_IN_ERROR;
                                    }
    ;

expression_statement
    : assignment_expression ';'
    ;

expression_or_true
    : expression
    | %empty                        { QZ_NODE($$, QzStatements::always(scanner)); }
    ;

expression
    : tuple_expression              { QZ_NODE($$, QzClasses::tuple(scanner, $1.nodes)); }
    ;

argument_opt
    : conditional_expression
    | %empty                        { QZ_NODE($$, QzActions::omittedArgument(scanner)); }
    ;

argument_list_opt
    : %empty                        { $$ = {}; $$.nodes = QZ_ASSEMBLER->emptyNodeList(); }
    | argument_list
    ;

argument_list
    : conditional_expression        { $$ = {}; $$.nodes = QZ_ASSEMBLER->newNodeList($1.node); }
    | argument_list ',' conditional_expression                    { $$ = $1; QZ_APPEND($$.nodes, $3.node); }
    ;

argument_slot_list_opt
    : argument_slot_list            { $$ = {}; $$.nodes = QzActions::argumentSlots(scanner, $1.nodes); }
    ;

argument_slot_list
    : argument_opt                  { $$ = {}; $$.nodes = QZ_ASSEMBLER->newNodeList($1.node); }
    | argument_slot_list ',' argument_opt                         { $$ = $1; QZ_APPEND($$.nodes, $3.node); }
    ;

assignment_expression
    : conditional_expression
    | postfix_value_expression assignment_operator assignment_expression {
                                        QZ_NODE($$, QzActions::assignment(scanner, $2.text, $1.node, $3.node));
                                    }
    ;

assignment_operator
    : '='                           { $$ = {}; std::strcpy($$.text, "="); }
    | QZ_OP_ASSIGN
    ;

tuple_expression
    : conditional_expression        { $$ = {}; $$.nodes = QZ_ASSEMBLER->newNodeList($1.node); }
    | tuple_expression ',' conditional_expression                 { $$ = $1; QZ_APPEND($$.nodes, $3.node); }
    ;

list_element_list
    : conditional_expression        { $$ = {}; $$.nodes = QZ_ASSEMBLER->newNodeList($1.node); }
    | list_element_list ',' conditional_expression                { $$ = $1; QZ_APPEND($$.nodes, $3.node); }
    ;

conditional_expression
    : colon_expression
    | QZ_IF colon_expression QZ_THEN conditional_expression QZ_ELSE conditional_expression {
                                        QZ_NODE($$, QzActions::conditional(scanner, $2.node, $4.node, $6.node));
                                    }
    ;

colon_expression
    : lambda_expression
    | lambda_expression ':' colon_expression                      { QZ_NODE($$, QzActions::cons(scanner, $1.node, $3.node)); }
    ;

lambda_expression
    : lambda_value_expression       { QZ_NODE($$, QzFunctions::lambdaValue(scanner, $1.function)); }
    | logical_OR_expression
    ;

logical_OR_expression
    : logical_AND_expression
    | logical_OR_expression QZ_LOGICOR logical_AND_expression     { QZ_NODE($$, QzActions::binary(scanner, "||", $1.node, $3.node)); }
    ;

logical_AND_expression
    : inclusive_OR_expression
    | logical_AND_expression QZ_LOGICAND inclusive_OR_expression  { QZ_NODE($$, QzActions::binary(scanner, "&&", $1.node, $3.node)); }
    ;

inclusive_OR_expression
    : exclusive_OR_expression
    | inclusive_OR_expression '|' exclusive_OR_expression         { QZ_NODE($$, QzActions::binary(scanner, "|", $1.node, $3.node)); }
    ;

exclusive_OR_expression
    : AND_expression
    | exclusive_OR_expression '^' AND_expression                  { QZ_NODE($$, QzActions::binary(scanner, "^", $1.node, $3.node)); }
    ;

AND_expression
    : equality_expression
    | AND_expression '&' equality_expression                      { QZ_NODE($$, QzActions::binary(scanner, "&", $1.node, $3.node)); }
    ;

equality_expression
    : relational_expression
    | equality_expression QZ_EQUALS relational_expression         { QZ_NODE($$, QzActions::binary(scanner, "==", $1.node, $3.node)); }
    | equality_expression QZ_NOTEQUALS relational_expression      { QZ_NODE($$, QzActions::binary(scanner, "!=", $1.node, $3.node)); }
    | equality_expression QZ_EQ relational_expression             { QZ_NODE($$, QzActions::binary(scanner, "eq", $1.node, $3.node)); }
    | equality_expression QZ_NEQ relational_expression            { QZ_NODE($$, QzActions::binary(scanner, "neq", $1.node, $3.node)); }
    ;

relational_expression
    : shift_expression
    | relational_expression '>' shift_expression                  { QZ_NODE($$, QzActions::binary(scanner, ">", $1.node, $3.node)); }
    | relational_expression '<' shift_expression                  { QZ_NODE($$, QzActions::binary(scanner, "<", $1.node, $3.node)); }
    | relational_expression QZ_LESSEQUALS shift_expression        { QZ_NODE($$, QzActions::binary(scanner, "<=", $1.node, $3.node)); }
    | relational_expression QZ_GREATEREQUALS shift_expression     { QZ_NODE($$, QzActions::binary(scanner, ">=", $1.node, $3.node)); }
    ;

shift_expression
    : additive_expression
    | shift_expression QZ_LSHIFT additive_expression              { QZ_NODE($$, QzActions::binary(scanner, "<<", $1.node, $3.node)); }
    | shift_expression QZ_RSHIFT additive_expression              { QZ_NODE($$, QzActions::binary(scanner, ">>", $1.node, $3.node)); }
    ;

additive_expression
    : multiplicative_expression
    | additive_expression '+' multiplicative_expression           { QZ_NODE($$, QzActions::binary(scanner, "+", $1.node, $3.node)); }
    | additive_expression '-' multiplicative_expression           { QZ_NODE($$, QzActions::binary(scanner, "-", $1.node, $3.node)); }
    ;

multiplicative_expression
    : cast_expression
    | multiplicative_expression '*' cast_expression               { QZ_NODE($$, QzActions::binary(scanner, "*", $1.node, $3.node)); }
    | multiplicative_expression '/' cast_expression               { QZ_NODE($$, QzActions::binary(scanner, "/", $1.node, $3.node)); }
    | multiplicative_expression '%' cast_expression               { QZ_NODE($$, QzActions::binary(scanner, "%", $1.node, $3.node)); }
    ;

cast_expression
    : unary_expression              { QZ_NODE($$, QzActions::value(scanner, $1.node)); }
    ;

unary_expression
    : postfix_value_expression
    | QZ_OP_INC unary_expression    { QZ_NODE($$, QzActions::prefix(scanner, $1.text, $2.node)); }
    | '-' cast_expression           { QZ_NODE($$, QzActions::prefix(scanner, "-", $2.node)); }
    | '+' cast_expression           { QZ_NODE($$, QzActions::prefix(scanner, "+", $2.node)); }
    | '*' cast_expression           { QZ_NODE($$, QzActions::prefix(scanner, "*", $2.node)); }
    | '!' cast_expression           { QZ_NODE($$, QzActions::prefix(scanner, "!", $2.node)); }
    | '~' cast_expression           { QZ_NODE($$, QzActions::prefix(scanner, "~", $2.node)); }
    ;

value_prefix
    : postfix_value_expression '.'  { QZ_NODE($$, QzActions::valuePrefix(scanner, $1.node)); }
    ;

postfix_value_expression
    : postfix_expression
    | value_expression
    ;

postfix_expression
    : primary_expression
    | postfix_expression QZ_OP_INC  { QZ_NODE($$, QzActions::postfix(scanner, $2.text, $1.node)); }
    | postfix_expression '[' argument_list ']'                    { QZ_NODE($$, QzActions::index(scanner, $1.node, $3.nodes)); }
    ;

value_expression
    : constant_suffix
    | aggregate_value
    | QZ_NIL                        { QZ_NODE($$, QzActions::nilConstant(scanner)); }
    ;

primary_expression
    : value_prefix QZ_MEMBERVARIABLE                              { QZ_NODE($$, QzStatements::memberVariable(scanner, $1.node, $2.symbol)); }
    | value_prefix symbol %prec SHORTER { QZ_NODE($$, QzActions::memberSymbol(scanner, $1.node, $2.symbol)); }
    | value_prefix symbol '(' { QZ_ASSEMBLER->prefixScope(nullptr); } argument_slot_list_opt ')' {
                                        QZ_NODE($$, QzActions::memberCall(scanner, $1.node, $2.symbol, $5.nodes));
                                    }
    | value_prefix identifier       { QZ_NODE($$, QzActions::memberIdentifier(scanner, $1.node, $2.name)); }
    | '(' expression ')' %prec SHORTER { $$ = $2; }
    | '[' list_element_list opt_comma ']'                         { QZ_NODE($$, QzClasses::list(scanner, $2.nodes)); }
    | '(' naked_operator ')'        { QZ_NODE($$, QzActions::nakedOperator(scanner, $2.text)); }
    | scope_prefix naked_operator   { QZ_NODE($$, QzActions::nakedOperator(scanner, $2.text)); }
    | symbol %prec SHORTER          { QZ_NODE($$, QzActions::symbolValue(scanner, $1.symbol)); }
    | symbol '(' argument_slot_list_opt ')'                       { QZ_NODE($$, QzActions::symbolCall(scanner, $1.symbol, $3.nodes)); }
    | identifier %prec SHORTER      { QZ_NODE($$, QzActions::identifierValue(scanner, $1.name)); }
    | prefixed_symbol %prec SHORTER { QZ_NODE($$, QzActions::prefixedSymbolValue(scanner, $1.symbol)); }
    | prefixed_symbol '(' argument_slot_list_opt ')'              { QZ_NODE($$, QzActions::prefixedSymbolCall(scanner, $1.symbol, $3.nodes)); }
    | type_constructor %prec SHORTER { QZ_NODE($$, QzActions::typeConstructorValue(scanner, $1.type)); }
    | type_constructor '(' argument_slot_list_opt ')'             { QZ_NODE($$, QzActions::typeConstructorCall(scanner, $1.type, $3.nodes)); }
    | type '(' argument_slot_list_opt ')'                         { QZ_NODE($$, QzActions::typeCall(scanner, $1.type, $3.nodes)); }
    | identifier '(' argument_slot_list_opt ')'                   { QZ_NODE($$, QzActions::identifierCall(scanner, $1.name, $3.nodes)); }
    | postfix_expression '(' argument_slot_list_opt ')'           { QZ_NODE($$, QzActions::expressionCall(scanner, $1.node, $3.nodes)); }
    ;

aggregate_value
    : type { QZ_ASSEMBLER->pushType($1.type); } aggregate_initializer {
                                        QZ_ASSEMBLER->popType();
                                        QZ_NODE($$, $3.node);
                                    }
    ;

opt_comma
    : %empty                        { $$ = {}; }
    | ','                           { $$ = {}; }
    ;

aggregate_next_field_type
    : aggregate_initializer_list ','                              { $$ = $1; QzActions::nextFieldType(scanner, $1.nodes.size()); }
    ;

aggregate_initializer_list
    : aggregate_initializer         { $$ = {}; $$.nodes = QZ_ASSEMBLER->newNodeList($1.node); }
    | aggregate_next_field_type aggregate_initializer             { $$ = $1; QZ_APPEND($$.nodes, $2.node); }
    | aggregate_next_field_type conditional_expression            { $$ = $1; QZ_APPEND($$.nodes, $2.node); }
    ;

aggregate_initializer
    : '{' '}'                       { QZ_NODE($$, QzActions::emptyAggregate(scanner)); }
    | '{' { if (!QzActions::beginAggregateFields(scanner)) QZ_END_IN_ERROR; } argument_list '}' {
                                        QZ_NODE($$, QzActions::aggregate(scanner, $3.nodes, false));
                                    }
    | '{' { if (!QzActions::beginAggregateFields(scanner)) QZ_END_IN_ERROR; } aggregate_initializer_list opt_comma '}' {
                                        QZ_NODE($$, QzActions::aggregate(scanner, $3.nodes, true));
                                    }
    ;

symbol_type_or_module
    : symbol
    | prefixed_symbol
    | type_or_module
    ;

type_or_module
    : type
    | module
    ;

prefixed_symbol
    : QZ_PREFIXEDSYMBOL
    | scope_prefix symbol           { QZ_ASSEMBLER->prefixScope(nullptr); $$ = $2; }
    ;

symbol
    : QZ_SYMBOL
    ;

scope_prefix
    : postfix_type '.'              { $$ = {}; $$.symbol = QzActions::scopePrefix(scanner, $1.type); if (!$$.symbol) QZ_END_IN_ERROR; }
    | module '.'                    { $$ = {}; $$.symbol = QzActions::scopePrefix(scanner, $1.symbol); if (!$$.symbol) QZ_END_IN_ERROR; }
    ;

type
    : unary_type
    ;

type_list
    : %empty %prec SHORTER          { $$ = {}; $$.symbols = QZ_ASSEMBLER->emptySymbolList(); }
    | unary_type                    { $$ = {}; $$.symbols = QZ_ASSEMBLER->newSymbolList($1.type); }
    | type_list ',' unary_type      { $$ = $1; $$.symbols.vector->push_back($3.type); }
    ;

type_constructor
    : QZ_TYPECONSTRUCTOR
    | scope_prefix QZ_TYPECONSTRUCTOR                             { QZ_ASSEMBLER->prefixScope(nullptr); $$ = $2; }
    ;

unary_type
    : postfix_type
    | QZ_TYPEMODIFIER unary_type    { $$ = {}; $$.type = QzActions::modifiedType(scanner, $1.symbol, $2.type); }
    ;

postfix_type
    : primary_type
    | postfix_type '[' type ']'     { QZ_TYPE_VALUE($$, QzActions::typeBetweenBrackets(scanner, $1.type, $3.type)); }
    | postfix_type '[' array_multidimension_declaration ']'       { QZ_TYPE_VALUE($$, QzActions::arrayType(scanner, $1.type)); }
    ;

primary_type
    : QZ_TYPE
    | scope_prefix QZ_TYPE          { QZ_ASSEMBLER->prefixScope(nullptr); $$ = $2; }
    | '\'' identifier_or_symbol     { QZ_TYPE_VALUE($$, QzFunctions::typeVariable(scanner, $2.name)); }
    | '\'' constant                 { Qz::ParseError(scanner, "placeholder parameter not yet implemented"); QZ_END_IN_ERROR; }
    | '[' type ']'                  { QZ_TYPE_VALUE($$, QzActions::listType(scanner, $2.type)); }
    | '(' type_list ')'             { QZ_TYPE_VALUE($$, QzActions::parenthesizedTypes(scanner, $2.symbols)); }
    | '(' type ';' type_list ')'    { QZ_TYPE_VALUE($$, QzActions::functionType(scanner, $2.type, $4.symbols)); }
    ;

array_multidimension_declaration
    : array_dimension_declaration   { QzActions::firstArrayDimension(scanner, $1.integer); }
    | array_multidimension_declaration ',' array_dimension_declaration { QzActions::nextArrayDimension(scanner, $3.integer); }
    ;

array_dimension_declaration
    : %empty                        { $$ = {}; $$.integer = 0; }
    | QZ_INTCONST
    ;

module
    : QZ_MODULESYMBOL
    | scope_prefix QZ_MODULESYMBOL  { QZ_ASSEMBLER->prefixScope(nullptr); $$ = $2; }
    ;

identifier_or_symbol_or_module_or_type
    : identifier_or_symbol_or_type
    | QZ_MODULESYMBOL               { $$ = {}; $$.name = $1.symbol->name(); }
    ;

identifier_or_symbol_or_type
    : identifier_or_symbol
    | QZ_TYPE                       { $$ = {}; $$.name = $1.type->name(); }
    ;

identifier_or_symbol
    : identifier
    | symbol                        { $$ = {}; $$.name = $1.symbol->name(); }
    ;

naked_operator
    : '+'                { $$ = {}; std::strcpy($$.text, "+"); }
    | '-'                { $$ = {}; std::strcpy($$.text, "-"); }
    | '/'                { $$ = {}; std::strcpy($$.text, "/"); }
    | '*'                { $$ = {}; std::strcpy($$.text, "*"); }
    | '%'                { $$ = {}; std::strcpy($$.text, "%"); }
    | '^'                { $$ = {}; std::strcpy($$.text, "^"); }
    | '|'                { $$ = {}; std::strcpy($$.text, "|"); }
    | '&'                { $$ = {}; std::strcpy($$.text, "&"); }
    | '<'                { $$ = {}; std::strcpy($$.text, "<"); }
    | '>'                { $$ = {}; std::strcpy($$.text, ">"); }
    | ':'                { $$ = {}; std::strcpy($$.text, ":"); }
    | '[' ']'            { $$ = {}; std::strcpy($$.text, "[]"); }
    | '(' ')'            { $$ = {}; std::strcpy($$.text, "()"); }
    | QZ_LESSEQUALS      { $$ = {}; std::strcpy($$.text, "<="); }
    | QZ_GREATEREQUALS   { $$ = {}; std::strcpy($$.text, ">="); }
    | QZ_LSHIFT          { $$ = {}; std::strcpy($$.text, "<<"); }
    | QZ_RSHIFT          { $$ = {}; std::strcpy($$.text, ">>"); }
    | QZ_EQUALS          { $$ = {}; std::strcpy($$.text, "=="); }
    | QZ_NOTEQUALS       { $$ = {}; std::strcpy($$.text, "!="); }
    | QZ_EQ              { $$ = {}; std::strcpy($$.text, "eq"); }
    | QZ_NEQ             { $$ = {}; std::strcpy($$.text, "neq"); }
    ;

identifier
    : QZ_IDENTIFIER
    ;

constant_suffix
    : constant
    | constant identifier_or_symbol { QZ_NODE($$, QzStatements::suffixedConstant(scanner, $1.node, $2.name)); }
    ;

constant
    : QZ_FLOATCONST                 { QZ_NODE($$, QzActions::floatConstant(scanner, $1.real)); }
    | QZ_INTCONST                   { QZ_NODE($$, QzActions::integerConstant(scanner, $1.integer)); }
    | QZ_BOOLCONST                  { QZ_NODE($$, QzActions::boolConstant(scanner, $1.boolean)); }
    | QZ_STRINGCONST                { QZ_NODE($$, QzActions::stringConstant(scanner, $1.string)); }
    | QZ_CHARCONST                  { QZ_NODE($$, QzActions::charConstant(scanner, $1.integer)); }
    | QZ_SYMBOLICCONST              { QZ_NODE($$, QzActions::symbolicConstant(scanner, $1.symbol)); }
    | scope_prefix QZ_SYMBOLICCONST { QZ_NODE($$, QzActions::symbolicConstant(scanner, $2.symbol)); }
    ;

%%

int QZYYlex(Qz::TokenValue* value, void* scanner)
{
    auto* s = static_cast<Qz::Scanner*>(scanner);
    s->setValue(value);
    return s->yylex();
}

static void QZYYreportError(void* scanner, const char* message) { Qz::ParseError(scanner, "%s", message); }
