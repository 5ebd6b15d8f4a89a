// The module "introspect": the documentation of any symbol the context knows,
// as text, HTML or Texinfo, and the names of the loaded modules.

#include "SymbolDocumentation.h"

#include "compiler/QzLangContext.h"
#include "core/Function.h"
#include "core/SymbolTable.h"
#include "core/SymbolicConstant.h"
#include "core/Variable.h"
#include "exec/Exception.h"
#include "exec/ExceptionType.h"
#include "exec/Node.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "modules/Module.h"
#include "types/DynamicArray.h"
#include "types/StringType.h"

#include <string>
#include <vector>

namespace Qz {

// Keeps no state of its own: both script functions are static and reach the context through the
// process of the thread that calls them.
class IntrospectModule : public Module
{
  public:
    using Module::Module;

    void load() override;

    static void* document_symbol(const Node& node, Thread& thread);
    static void* document_modules(const Node& node, Thread& thread);
};

void IntrospectModule::load()
{
    using F = Function;
    Context* c = context();
    // These parameter objects supply the names and defaults of document_symbol's arguments. With
    // both defaults at 0, a call that gives just the symbol gets plain text without indentation.
    auto* symbol = new ParameterVariable(c, "symbol", "string", 3);
    auto* format = new ParameterVariable(c, "format", "int", 3, Value::holding(int32_t(0)));
    auto* indent = new ParameterVariable(c, "indent_level", "int", 3, Value::holding(int32_t(0)));
    // The parameters must stay in the order in which document_symbol reads them, as arguments 0, 1
    // and 2. The constants' values are tied to its comparisons: 1 selects HTML, 2 selects Texinfo.
    Symbol* declared[] = {
        new F(c, "document_symbol", nodeFunc<void*>(document_symbol), 0, F::DeclReturn, "string", F::DeclParameters,
              symbol, format, indent, F::DeclEnd),
        new F(c, "document_modules", nodeFunc<void*>(document_modules), 0, F::DeclReturn, "string[]", F::DeclEnd),
        new SymbolicConstant(c, "Text", "int", Value::holding(int32_t(0))),
        new SymbolicConstant(c, "HTML", "int", Value::holding(int32_t(1))),
        new SymbolicConstant(c, "Texinfo", "int", Value::holding(int32_t(2))),
    };
    for (Symbol* s : declared)
        addSymbol(s);
}

void* IntrospectModule::document_symbol(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const auto* text = static_cast<const StringType::String*>(node.arg(0)->evalAs<void*>(thread));
    const int32_t format = node.arg(1)->evalAs<int32_t>(thread);
    const int32_t indent = node.arg(2)->evalAs<int32_t>(thread);
    // The test comes after all three arguments have been evaluated, so the side effects of format
    // and indent_level have happened even when the symbol is nil.
    if (!text) throw NilArgumentException(thread, nullptr);
    Process* process = thread.process;
    auto* context = static_cast<QzLangContext*>(process->context);
    const Name name = context->internName(text->text);

    std::vector<Symbol*> candidates;
    // An empty name stands for the global module itself. That case bypasses the lookup, so it
    // cannot end in the exception below.
    if (*text->text) context->globalModule()->findSymbols(name, candidates);
    else candidates.push_back(context->globalModule());
    if (candidates.empty())
    {
        // The message is used twice: for the C++ exception and for the script exception object it
        // carries.
        const std::string message = std::string("no symbol with qualified name ") + text->text + " exists";
        throw ProgramException(thread, message, ExceptionType::newException(context->exceptionType, message));
    }

    std::string documentation;
    // Passing false keeps each call to the candidate itself; following its chain would document an
    // overload twice when that overload is a candidate too. A format other than 1 or 2, say 7,
    // falls through to plain text, the one form that uses indent.
    for (const Symbol* candidate : candidates)
        documentation += format == 2   ? texiDocSymbol(candidate, false)
                         : format == 1 ? htmlDocSymbol(candidate, false)
                                       : textDocSymbol(process, candidate, indent, false);
    return StringType::of(thread)->allocate(documentation);
}

void* IntrospectModule::document_modules(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    std::vector<std::string> names;
    // Walks just the global module's own table, so a module nested in another one is not listed.
    for (SymbolTable::Iterator i(thread.process->context->globalModule()->table()); !i.atEnd(); ++i)
        if (const auto* module = dynamic_cast<const Module*>(i.symbol()))
            names.push_back(module->name().isNull() ? "$noname$" : module->name().str());
    // The call's own type is the declared string[], so the result object is made from it. The
    // names were gathered first because the array needs its length before its elements can be
    // addressed.
    auto* array = static_cast<DynamicArray*>(node.type()->newObject());
    array->resize(names.size());
    const StringType* strings = StringType::of(thread);
    for (size_t k = 0; k < names.size(); ++k)
        *reinterpret_cast<void**>(array->element(k)) = strings->allocate(names[k]);
    return array;
}

} // namespace Qz

// C linkage and default visibility keep the entry point's name unmangled and exported, so it can
// be looked up by name in the shared library.
extern "C" __attribute__((visibility("default"))) Qz::Module* QzInitialize(const char* name, Qz::Context* context,
                                                                           Qz::Process*)
{
    // Symbols are allocated on the collected heap by their own operator new.
    auto* module = new Qz::IntrospectModule(context, name);
    context->globalModule()->addSymbol(module);
    return module;
}
