// The language context's entry points: compile text, a file or a stream, and
// run what was compiled.
#include "compiler/NodeAssembler.h"
#include "compiler/Parse.h"
#include "compiler/QzLangContext.h"
#include "exec/Exception.h"
#include "exec/Object.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "modules/Module.h"

#include <fstream>
#include <sstream>

namespace Qz {

namespace {

// A process the entry point made, ended when the call is done with it (after
// the assembler has given its thread back), unless kept.
class OwnedProcess
{
  public:
    // Ownership is a flag because the caller may have passed its own process, which must outlive
    // the call.
    OwnedProcess(Process* process, bool owned) : m_process(process), m_owned(owned) {}
    ~OwnedProcess()
    {
        if (m_owned) delete m_process;
    }
    OwnedProcess(const OwnedProcess&) = delete;
    OwnedProcess& operator=(const OwnedProcess&) = delete;
    void keep() { m_owned = false; }

  private:
    Process* m_process;
    bool m_owned;
};

} // namespace

TypedValue QzLangContext::evalText(const char* text, const char* sourceName, Process* process,
                                   const ModuleList& modules)
{
    // A null process asks for a temporary one. Ownership passes to compileAndRun(), which deletes
    // it when the call ends, except after an uncaught exception.
    const bool owned = !process;
    if (owned) process = new Process(this);
    std::istringstream in(text ? text : "");
    PushInputStream input(this, in);
    return compileAndRun(sourceName, process, owned, modules, input);
}

TypedValue QzLangContext::evalFile(const char* path, Process* process, const ModuleList& modules)
{
    const bool owned = !process;
    if (owned) process = new Process(this);
    std::ifstream in(path ? path : "", std::ios::binary);
    if (!in)
    {
        // No OwnedProcess guards the process yet, as compileAndRun() makes it, so it is deleted by
        // hand before the throw.
        if (owned) delete process;
        throw StreamOpenFailureException(nullptr);
    }
    PushInputStream input(this, in);
    return compileAndRun(path, process, owned, modules, input);
}

TypedValue QzLangContext::compileAndRun(const char* sourceName, Process* process, bool ownsProcess,
                                        const ModuleList& modules, PushInputStream& input)
{
    // Declared before the assembler so that it is destroyed after it: locals go in reverse order,
    // and the assembler still uses the process until then.
    OwnedProcess owner(process, ownsProcess);
    NodeAssembler assembler(this, process, nullptr);
    // Pushed in list order, so the last module is the innermost scope when the text is parsed.
    for (const Module* module : modules) assembler.pushScope(const_cast<Module*>(module), false);
    Parse(sourceName, &assembler);
    // Done before evaluation rather than left to the caller's PushInputStream going out of scope,
    // so the program does not run with the compiled text still pushed.
    input.restore();
    // Only a tree this compilation made is run, never one left in a reused process.
    if (!assembler.setRoot() || !process->rootNode) return TypedValue();
    Thread* thread = assembler.thread();
    const Value value = process->evaluate(thread);
    if (thread->uncaughtException)
    {
        // The thrown value points at the exception object, so an owned process is kept alive on
        // this path instead of being deleted while the stack unwinds.
        owner.keep();
        Object* exception = thread->exception;
        TypedValue thrown;
        // Without an exception object the caller still gets a throw, but of a default TypedValue.
        if (exception)
        {
            thrown.value = Value::holding(exception);
            thrown.type = exception->type;
        }
        throw thrown;
    }
    TypedValue result;
    result.value = value;
    // The type comes from the thread, as evaluate() returns a bare value. It is read here while
    // the assembler still holds the thread.
    result.type = thread->returnType;
    return result;
}

void QzLangContext::parseStream(Process* process, std::istream& in, const char* sourceName)
{
    // Only parses: no root is set and nothing is evaluated, and the result of Parse() is not
    // passed on.
    PushInputStream input(this, in);
    NodeAssembler assembler(this, process, nullptr);
    Parse(sourceName, &assembler);
}

const Type* QzLangContext::parseType(const char* text, Process* process)
{
    const bool owned = !process;
    if (owned) process = new Process(this);
    OwnedProcess owner(process, owned);
    struct TypeParse
    {
        // The mode is cleared in the destructor, so an exception from the parser cannot leave the
        // context parsing types.
        explicit TypeParse(QzLangContext* c) : context(c) { context->typeParseMode = true; }
        ~TypeParse() { context->typeParseMode = false; }
        QzLangContext* context;
    } mode(this);
    // Cleared first, so that a type left by an earlier call cannot be taken for this one's. The
    // parser delivers its result through this member, and it counts only when Parse() succeeds.
    parsedType = nullptr;
    std::istringstream in(text ? text : "");
    PushInputStream input(this, in);
    NodeAssembler assembler(this, process, nullptr);
    return Parse("internal type parser", &assembler) ? parsedType : nullptr;
}

} // namespace Qz
