#include "exec/TryCatch.h"

#include "core/Context.h"
#include "core/ReferenceType.h"
#include "exec/Exception.h"
#include "exec/ExceptionType.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "types/StringType.h"

#include <cxxabi.h>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace Qz::TryCatch {

namespace {

using LanguageException = ExceptionType::Exception;

LanguageException* evaluatedException(const Node& node, Thread& thread)
{
    return static_cast<LanguageException*>(node.arg(0)->evalAs<void*>(thread));
}

LanguageException* evaluatedNonNil(const Node& node, Thread& thread)
{
    LanguageException* object = evaluatedException(node, thread);
    if (!object) throw NilArgumentException(thread, nullptr);
    return object;
}

const Class* contextClass(Thread& thread) { return thread.process->context->exceptionClass(); }

// The node's class when it is one, else the given object's.
const Class* classFor(const Node& node, const Object* source)
{
    if (const auto* nodeClass = dynamic_cast<const Class*>(node.type())) return nodeClass;
    return static_cast<const Class*>(source->type);
}

// The node's class when it is one, else the context's exception class.
const Class* nodeClassOrContexts(const Node& node, Thread& thread)
{
    const auto* nodeClass = dynamic_cast<const Class*>(node.type());
    return nodeClass ? nodeClass : contextClass(thread);
}

// "file, line L, char C: " where the frame knows its source, then the call.
std::string frameLine(const Thread::BackTraceFrame& frame, bool annotate)
{
    std::ostringstream out;
    if (annotate && frame.sourceFileName && *frame.sourceFileName)
        out << frame.sourceFileName << ", line " << frame.linenum << ", char " << frame.charnum << ": ";
    frame.symbol->outputNode(out, frame.node);
    return out.str();
}

void appendFrames(LanguageException* object, Thread& thread)
{
    Thread::Backtrace frames;
    thread.backtrace(frames);
    object->backtrace.insert(object->backtrace.end(), frames.begin(), frames.end());
}

// Runs a clause body under a point for returns, breaks and continues. A
// return inside leaves as QzReturnFromCatchException, which the try turns
// back into a return; a break or continue goes on to its loop. A clause left
// either way, or completed, ends the handling of the current exception, so a
// later error is never reported as this one.
bool runClause(const Node& body, Thread& thread)
{
    const Thread::StackRecord record(thread);
    thread.jumpPointBegin(Thread::JumpReturn | Thread::JumpBreak | Thread::JumpContinue);
    if (const int reason = qzSetJump(thread.jumpPoint()))
    {
        thread.jumpPointRestore();
        const Value value = thread.returnValue;
        record.restore();
        thread.exception = nullptr;
        if (reason != Thread::JumpReturn) thread.jump(unsigned(reason), 0, value);
        throw QzReturnFromCatchException(value);
    }
    try
    {
        body.eval(thread);
    }
    catch (...)
    {
        record.restore();
        throw;
    }
    thread.exception = nullptr;
    thread.jumpPointEnd();
    return true;
}

// The clauses in order until one takes the current exception. A return in
// one arrives here as an exception and leaves as a return jump, outside any
// handler.
bool anyClauseTakes(const Node& node, Thread& thread)
{
    bool returning = false;
    Value returned;
    try
    {
        for (Node* const* clause = node.argv + 1; *clause; ++clause)
            if ((*clause)->evalAs<bool>(thread)) return true;
        return false;
    }
    catch (QzReturnFromCatchException& e)
    {
        returning = true;
        returned = e.value;
    }
    if (returning) thread.jump(Thread::JumpReturn, 0, returned);
    return false;
}

} // namespace

void* construct(const Node& node, Thread& thread)
{
    return ExceptionType::newException(nodeClassOrContexts(node, thread), "");
}

void* stringCast(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const auto* text = static_cast<const StringType::String*>(node.arg(0)->evalAs<void*>(thread));
    if (!text) throw NilArgumentException(thread, nullptr);
    return ExceptionType::newException(nodeClassOrContexts(node, thread), text->text);
}

bool equals(const Node& node, Thread& thread)
{
    const LanguageException* first = evaluatedException(node, thread);
    const auto* second = static_cast<const LanguageException*>(node.arg(1)->evalAs<void*>(thread));
    if (first == second) return true;
    return first && second && first->message == second->message;
}

void print(const Node& node, Thread& thread)
{
    const LanguageException* object = evaluatedException(node, thread);
    std::ostream& out = thread.process->context->outputStream();
    if (object)
        out << object->message;
    else
        out << "nil";
}

void* copy(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const LanguageException* source = evaluatedNonNil(node, thread);
    return ExceptionType::newException(classFor(node, source), source->message);
}

void* backtrace(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const LanguageException* object = evaluatedNonNil(node, thread);
    const bool annotate = thread.process->context->annotate();
    std::vector<std::string> lines;
    lines.reserve(object->backtrace.size());
    for (const Thread::BackTraceFrame& f : object->backtrace)
        lines.push_back(frameLine(f, annotate));
    return StringType::of(thread)->newArray(lines);
}

// Nothing in this frame has a destructor: jumps from the body and from the
// clauses pass through it.
void qz__try(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const Thread::StackRecord record(thread);
    Object* caught = nullptr;
    bool returning = false;
    Value returned;
    try
    {
        node.arg(0)->eval(thread);
        return;
    }
    catch (QzReturnFromCatchException& e)
    {
        returning = true;
        returned = e.value;
    }
    catch (ProgramException& e)
    {
        caught = e.object() ? e.object() : thread.exception;
    }
    catch (Exception& e)
    {
        caught = thread.process->context->exceptionObject(e);
    }
    catch (abi::__forced_unwind&)
    {
        throw;
    }
    catch (...)
    {
        caught = ExceptionType::newException(contextClass(thread), "unknown exception");
    }
    // Loops and tests inside the body leave their points behind when an
    // error passes; the clauses run with the stack as it was at the try.
    record.restore();
    if (returning) thread.jump(Thread::JumpReturn, 0, returned);
    thread.exception = caught;
    if (anyClauseTakes(node, thread)) return;
    throw ProgramException(thread, caught);
}

bool qz__catch(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    const Node* binding = node.arg(0);
    const auto* reference = dynamic_cast<const ReferenceType*>(binding->type());
    if (!reference || !thread.exception) return false;
    const Type* caughtType = reference->dereferencedType();
    if (!caughtType || !caughtType->match(thread.exception->type)) return false;
    binding->eval(thread);
    return runClause(*node.arg(1), thread);
}

bool qz__catch_all(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    return runClause(*node.arg(0), thread);
}

void* qz__exception(const Node&, Thread& thread) { return thread.exception; }

void qz__throw_exception(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    LanguageException* object = evaluatedNonNil(node, thread);
    thread.exception = object;
    appendFrames(object, thread);
    throw ProgramException(thread, object);
}

void qz__throw(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    throw ProgramException(thread, static_cast<Object*>(node.arg(0)->evalAs<void*>(thread)));
}

void qz__rethrow(const Node& node, Thread& thread)
{
    NodeFrame frame(node, thread);
    if (!thread.exception)
    {
        LanguageException* made = ExceptionType::newException(contextClass(thread),
                                                                "Runtime Exception: rethrow with no current exception");
        if (made) appendFrames(made, thread);
        thread.exception = made;
    }
    throw ProgramException(thread, thread.exception);
}

} // namespace Qz::TryCatch
