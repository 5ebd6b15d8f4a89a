#include "compiler/Parse.h"

#include "compiler/NodeAssembler.h"
#include "compiler/QzLangContext.h"
#include "compiler/Scanner.h"
#include "exec/Exception.h"
#include "modules/Environment.h"

#include "Grammar.hpp"

#include <cstdarg>
#include <cstdio>

namespace Qz {

namespace {

// A report has room for 255 characters and the terminating NUL.
constexpr size_t ReportRoom = 256;

NodeAssembler* assemblerOf(void* scanner) { return static_cast<Scanner*>(scanner)->assembler(); }

// The context's source record names the source for the parse and is put back
// however the parse ends.
class ParsingSource
{
  public:
    ParsingSource(Context* context, const char* sourceName) : m_context(context)
    {
        context->pushSourceRecord();
        context->currentSourceRecord() = {context->internName(sourceName ? sourceName : ""), 0, 0};
    }
    ~ParsingSource() { m_context->popSourceRecord(); }
    ParsingSource(const ParsingSource&) = delete;
    ParsingSource& operator=(const ParsingSource&) = delete;

  private:
    Context* m_context;
};

} // namespace

Process* Parse(const char* sourceName, NodeAssembler* assembler)
{
    QZYYdebug = 0;
    auto* context = static_cast<QzLangContext*>(assembler->context());
    Scanner scanner(&context->inputStream(), &context->outputStream());
    const ParsingSource source(context, sourceName);
    scanner.init(sourceName, assembler);
    if (QZYYparse(&scanner) == 0) return assembler->process();
    if (context->typeParseMode) return nullptr;
    throw ParseSyntaxException(nullptr);
}

void ParseError(void* scanner, const char* format, ...)
{
    char text[ReportRoom];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    assemblerOf(scanner)->reportError(text);
}

void ParseWarning(void* scanner, const char* format, ...)
{
    char text[ReportRoom];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    assemblerOf(scanner)->reportWarning(text);
}

void ModuleLocationError(void* scanner, const char* name)
{
    for (const std::string& directory : Environment::modulePath())
        ParseError(scanner, "Can't locate module named \"%s\" in path (%s).", name, directory.c_str());
}

} // namespace Qz
