#ifndef QZ_EXEC_EXCEPTION_H
#define QZ_EXEC_EXCEPTION_H

#include "exec/Thread.h"
#include "exec/Value.h"

#include <exception>
#include <string>

namespace Qz {

class Object;

// The base of every run-time error of the runtime. Each subclass has one
// fixed message; an exception may carry a language object and, when built
// with a thread, that thread's backtrace at the throw point.
//
// While it is in flight an exception lives in memory the collector does not
// scan, so its object and its backtrace are kept in pinned blocks, which the
// collector scans and which the destructor frees.
class Exception : public std::exception
{
  public:
    Exception(const char* message, Object* object);
    Exception(Thread& thread, const char* message, Object* object);
    Exception(const Exception& other);
    Exception& operator=(const Exception& other);
    ~Exception() override;

    const char* what() const noexcept override { return m_message.c_str(); }
    Object* object() const { return *m_object; }
    const Thread::Backtrace& backtrace() const { return m_backtrace; }

    std::string backtraceAsString() const { return backtraceAsString(m_backtrace); }
    static std::string backtraceAsString(const Thread::Backtrace& frames);

  private:
    std::string m_message;
    Object** m_object;
    Thread::Backtrace m_backtrace;
};

// Carries a `return` out of a catch block to the enclosing try; not an error.
class QzReturnFromCatchException : public std::exception
{
  public:
    explicit QzReturnFromCatchException(const Value& v) : value(v) {}
    const char* what() const noexcept override { return "return from Qz catch block"; }

    Value value;
};

// Raised without a backtrace.
#define QZ_PLAIN_EXCEPTION(NAME, MESSAGE)                                                                             \
    class NAME : public Exception                                                                                      \
    {                                                                                                                  \
      public:                                                                                                          \
        explicit NAME(Object* object) : Exception(MESSAGE, object) {}                                                  \
    };

// Raised with the backtrace of the thread it is built with.
#define QZ_THREAD_EXCEPTION(NAME, MESSAGE)                                                                            \
    class NAME : public Exception                                                                                      \
    {                                                                                                                  \
      public:                                                                                                          \
        NAME(Thread& thread, Object* object) : Exception(thread, MESSAGE, object) {}                                  \
    };

// Raised in both forms.
#define QZ_EXCEPTION(NAME, MESSAGE)                                                                                   \
    class NAME : public Exception                                                                                      \
    {                                                                                                                  \
      public:                                                                                                          \
        explicit NAME(Object* object) : Exception(MESSAGE, object) {}                                                  \
        NAME(Thread& thread, Object* object) : Exception(thread, MESSAGE, object) {}                                  \
    };

QZ_PLAIN_EXCEPTION(AmbiguousSymbolNameException, "ambiguous symbol name")
QZ_EXCEPTION(AllocationFailureException, "unable to allocate memory")
QZ_PLAIN_EXCEPTION(ArchiveReadFailureException, "archive read failure")
QZ_PLAIN_EXCEPTION(ArchiveUnknownFormatException, "archive format unknown")
QZ_PLAIN_EXCEPTION(BadCastException, "bad cast")
QZ_THREAD_EXCEPTION(BadDynamicCastException, "bad dynamic cast")
QZ_THREAD_EXCEPTION(BadInterfaceInvocationException, "bad interface invocation")
QZ_PLAIN_EXCEPTION(BadInternalArrayCallException, "bad internal array call")
QZ_PLAIN_EXCEPTION(BadInternalListCallException, "bad internal list call")
QZ_PLAIN_EXCEPTION(BadJumpException, "Thread::jump() unsuccessful")
QZ_PLAIN_EXCEPTION(FileOpenErrorException, "unable to open file")
QZ_PLAIN_EXCEPTION(InconsistantSignatureException, "inconsistant signature usage")
QZ_THREAD_EXCEPTION(MissingMatchException, "missing matching pattern for variant")
QZ_PLAIN_EXCEPTION(NilMethodInvocationException, "member function call on nil object")
QZ_EXCEPTION(NilNodeFuncException, "bad (0) NodeFunc in Function node")
QZ_PLAIN_EXCEPTION(ParseSyntaxException, "syntax error")
QZ_PLAIN_EXCEPTION(PatternFailedException, "pattern match failed")
QZ_PLAIN_EXCEPTION(StreamOpenFailureException, "stream open failure")
QZ_PLAIN_EXCEPTION(UnarchivableNodeException, "node not archivable")
QZ_PLAIN_EXCEPTION(UnarchivableObjectException, "object not archivable")
QZ_PLAIN_EXCEPTION(UnarchivableSymbolException, "symbol not archivable")
QZ_EXCEPTION(UnimplementedFeatureException, "feature not implemented")
QZ_THREAD_EXCEPTION(UnimplementedMethodException, "unimplemented method")
QZ_PLAIN_EXCEPTION(UnresolvableSymbolException, "unable to resolve symbol")

// Raised in both forms, and with a text after the message (what and where).
#define QZ_SUFFIXED_EXCEPTION(NAME, MESSAGE)                                                                          \
    class NAME : public Exception                                                                                      \
    {                                                                                                                  \
      public:                                                                                                          \
        explicit NAME(Object* object) : Exception(MESSAGE, object) {}                                                  \
        NAME(Thread& thread, Object* object) : Exception(thread, MESSAGE, object) {}                                  \
        NAME(Thread& thread, const std::string& suffix, Object* object)                                                \
            : Exception(thread, (std::string(MESSAGE) + suffix).c_str(), object)                                                    \
        {                                                                                                              \
        }                                                                                                              \
    };

QZ_SUFFIXED_EXCEPTION(BadArgumentTypeException, "incompatible argument type for function")
QZ_SUFFIXED_EXCEPTION(NilArgumentException, "nil argument to function")
QZ_SUFFIXED_EXCEPTION(UnresolvedFunctionException, "attempted call to unresolved function")
QZ_SUFFIXED_EXCEPTION(UnresolvedReferenceException, "attempted to reference unresolved symbol")
QZ_PLAIN_EXCEPTION(UnresolvedSignatureException, "unresolved signature")

// A position outside an array, text or table; some say what lay outside first.
class OutOfRangeException : public Exception
{
  public:
    explicit OutOfRangeException(Object* object) : Exception("out of range", object) {}
    OutOfRangeException(Thread& thread, Object* object) : Exception(thread, "out of range", object) {}
    OutOfRangeException(Thread& thread, const std::string& what, Object* object)
        : Exception(thread, (what + ": out of range").c_str(), object)
    {
    }
};

// A language object thrown on; an assertion's gives its own text.
class ProgramException : public Exception
{
  public:
    explicit ProgramException(Object* object) : Exception("program exception", object) {}
    ProgramException(Thread& thread, Object* object) : Exception(thread, "program exception", object) {}
    ProgramException(Thread& thread, const std::string& message, Object* object)
        : Exception(thread, message.c_str(), object)
    {
    }
};

// The call of a method without implementation, named in double quotes.
class AbstractCallException : public Exception
{
  public:
    AbstractCallException(Thread& thread, Object* object);
    AbstractCallException(Thread& thread, const std::string& function, Object* object);
};

#undef QZ_PLAIN_EXCEPTION
#undef QZ_THREAD_EXCEPTION
#undef QZ_EXCEPTION
#undef QZ_SUFFIXED_EXCEPTION

} // namespace Qz

#endif
