#ifndef QZ_EXEC_EXCEPTIONTYPE_H
#define QZ_EXEC_EXCEPTIONTYPE_H

#include "core/Class.h"
#include "core/ClassInstance.h"
#include "core/Name.h"
#include "exec/Thread.h"

#include <string>
#include <string_view>
#include <vector>

namespace Qz {

class Exception;

// The class "exception": scripts throw and catch its objects, and run-time
// errors and foreign native exceptions reaching a try become such objects.
// Loading it declares its constructors, operators, try, catch, throw and
// rethrow, and its copy and backtrace methods.
class ExceptionType : public Class
{
  public:
    // A language exception object: a message and the frames it was thrown through.
    class Exception : public ClassInstance
    {
      public:
        using Frames = std::vector<Thread::BackTraceFrame, GCAllocator<Thread::BackTraceFrame>>;

        explicit Exception(const Class* instanceClass);

        std::string backtraceAsString() const;

        GCString message;
        Frames backtrace;
    };

    ExceptionType(Context* context, Class* base);

    Object* newObject() const override;
    void deleteObject(Object* object) const override;
    using Type::outputValue;
    // nil, or "exception: " and the message in double quotes.
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    // Its objects hold pointers: never pointer-free.
    void freeze() override;
    void load() override;

    // A new object of `instanceClass` (the exception class or one derived
    // from it), through the current allocation policy.
    static Exception* newException(const Class* instanceClass, std::string_view message);
    // The same from a native run-time error: its message and its frames.
    static Exception* newException(const Class* instanceClass, const Qz::Exception& error);

  private:
    // The name of the context's "string[]", which the backtrace method returns.
    std::string stringArrayName() const;
};

} // namespace Qz

#endif
