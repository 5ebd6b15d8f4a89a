/*
 * Runs the generated parser over the context's input and turns the outcome into a process, a null
 * or a ParseSyntaxException. Parse() ties a Scanner to the assembler, and the reporting functions
 * get that scanner back as their void pointer and reach the assembler through it. Placeholders are
 * patched after the parser has accepted the whole input and before the process is handed out.
 */
#include "compiler/Parse.h"

#include "compiler/NodeAssembler.h"
#include "compiler/QzLangContext.h"
#include "compiler/Scanner.h"
#include "core/Type.h"
#include "exec/Exception.h"
#include "exec/Node.h"
#include "modules/Environment.h"

#include "Grammar.hpp"

#include <cstdarg>

namespace Qz {

namespace {

NodeAssembler* assemblerOf(void* scanner) { return static_cast<Scanner*>(scanner)->assembler(); }

} // namespace

Process* Parse(const char* sourceName, NodeAssembler* assembler)
{
    QZYYdebug = 0;
    auto* context = static_cast<QzLangContext*>(assembler->context());
    Scanner scanner(&context->inputStream(), &context->outputStream());
    const Context::ReadingSource source(context, sourceName ? sourceName : "");
    scanner.init(sourceName, assembler);
    try
    {
        if (QZYYparse(&scanner) == 0)
        {
            assembler->patchUnresolved();
            return assembler->process();
        }
    }
    catch (const ParseSyntaxException&)
    {
        // Leaves as it is, even in type parse mode, and skips the reporting below.
        throw;
    }
    catch (const Exception& e)
    {
        // What the language raises while compiling (a name the placeholders
        // could not resolve, a copy the specialiser could not make) fails the
        // compilation like any other compile error.
        if (!assembler->errorReported()) assembler->reportError(e.what());
    }
    // Reached when the parser returned nonzero or when another language exception was caught
    // above. A type parse answers both with null, an ordinary compilation with an exception.
    if (context->typeParseMode) return nullptr;
    throw ParseSyntaxException(nullptr);
}

void ParseError(void* scanner, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // The flag tells an error (true) from a warning (false); both go through the same vreport.
    assemblerOf(scanner)->vreport(nullptr, true, format, args);
    va_end(args);
}

void ParseWarning(void* scanner, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    assemblerOf(scanner)->vreport(nullptr, false, format, args);
    va_end(args);
}

void OpError(void* scanner, const char* op, const Node* left, const Node* right)
{
    // Returns a string by value, so that the c_str() taken from it in the calls below lives until
    // ParseError returns. A node without a type prints as nothing.
    auto typeName = [](const Node* node) {
        const Type* type = node->type();
        return type ? type->fullyQualifiedName().str() : std::string();
    };
    // With one operand the operator is printed in front of it: "-" on a bool reads "operator- is
    // not defined for: -bool".
    if (left && right)
        ParseError(scanner, "operator%s is not defined for: %s %s %s", op, typeName(left).c_str(), op,
                   typeName(right).c_str());
    else if (left || right)
        ParseError(scanner, "operator%s is not defined for: %s%s", op, op, typeName(left ? left : right).c_str());
    else
        ParseError(scanner, "operator%s internal error", op);
}

void ModuleLocationError(void* scanner, const char* name)
{
    for (const std::string& directory : Environment::modulePath())
        ParseError(scanner, "Can't locate module named \"%s\" in path (%s).", name, directory.c_str());
}

} // namespace Qz
