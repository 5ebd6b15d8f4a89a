/*
 * Gives run-time errors their storage and turns a backtrace into text. Each exception holds its
 * object through a cell of its own, filled on construction or copy and freed by the destructor.
 * The formatter is static and needs only the frames, so it also serves a backtrace held outside an
 * exception.
 */
#include "exec/Exception.h"

#include "core/Function.h"
#include "core/Type.h"
#include "exec/Node.h"

#include <iomanip>
#include <new>
#include <sstream>

namespace Qz {

namespace {

// The cell is uncollectable and keeps the object reachable until GC_FREE, so each call needs
// exactly one matching free.
Object** newObjectCell(Object* object)
{
    auto cell = static_cast<Object**>(GC_MALLOC_UNCOLLECTABLE(sizeof(Object*)));
    if (!cell) throw std::bad_alloc();
    *cell = object;
    return cell;
}

} // namespace

Exception::Exception(const char* message, Object* object) : m_message(message), m_object(newObjectCell(object)) {}

// Delegating first makes the exception complete before the frames are gathered: if that throws,
// the destructor still runs and frees the cell.
Exception::Exception(Thread& thread, const char* message, Object* object) : Exception(message, object)
{
    thread.backtrace(m_backtrace);
}

Exception::Exception(const Exception& other)
    : std::exception(other), m_message(other.m_message), m_object(newObjectCell(*other.m_object)),
      m_backtrace(other.m_backtrace)
{
}

// Overwrites what the existing cell holds and keeps the cell itself, so both exceptions go on
// freeing their own.
Exception& Exception::operator=(const Exception& other)
{
    m_message = other.m_message;
    *m_object = *other.m_object;
    m_backtrace = other.m_backtrace;
    return *this;
}

Exception::~Exception() { GC_FREE(m_object); }

namespace {

constexpr const char* abstractCall = "illegal call to abstract function";

} // namespace

AbstractCallException::AbstractCallException(Thread& thread, Object* object) : Exception(thread, abstractCall, object)
{
}

AbstractCallException::AbstractCallException(Thread& thread, const std::string& function, Object* object)
    : Exception(thread, (std::string(abstractCall) + " \"" + function + "\"").c_str(), object)
{
}

std::string Exception::backtraceAsString(const Thread::Backtrace& frames)
{
    std::ostringstream out;
    if (frames.empty())
    {
        out << "no backtrace available\n";
        return out.str();
    }
    for (size_t i = 0; i < frames.size(); ++i)
    {
        const Thread::BackTraceFrame& frame = frames[i];
        if (frame.sourceFileName && *frame.sourceFileName && frame.linenum)
            out << frame.sourceFileName << ", line " << frame.linenum << ", char " << frame.charnum << ":\n";
        out << std::setw(3) << i << ": ";
        frame.symbol->outputNode(out, frame.node);
        out << "\n";

        // Built-in structural functions show only their index line.
        const Name name = frame.symbol->name();
        if (name.size() >= 3 && name.includes("__", 0)) continue;

        const auto* function = dynamic_cast<const Function*>(frame.symbol);
        // A pattern as return type does not tell what this call yields, so the evaluated node's
        // type is printed.
        if (function && function->returnType() && function->returnType()->isPattern())
        {
            const Type* type = frame.node->type();
            out << "    returns: " << (type ? type->fullyQualifiedName() : Name()) << "\n";
        }
        for (size_t j = 0, n = frame.node->numArgs(); j < n; ++j)
        {
            const Node* arg = frame.node->arg(j);
            const Type* type = arg->type();
            // The extra blank before one digit lines up arguments 9 and 10.
            out << "     " << (j <= 9 ? " " : "") << j << ": " << (type ? type->fullyQualifiedName() : Name()) << " ";
            // An argument whose symbol is itself a type is a constant, with its value in the
            // node's data.
            if (const auto* constant = dynamic_cast<const Type*>(arg->symbol))
            {
                out << "=> constant ";
                constant->outputValue(out, static_cast<const DataNode*>(arg)->data, false);
            }
            out << "\n";
        }
    }
    return out.str();
}

} // namespace Qz
