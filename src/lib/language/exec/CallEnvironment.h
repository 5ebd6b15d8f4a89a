#ifndef QZ_EXEC_CALLENVIRONMENT_H
#define QZ_EXEC_CALLENVIRONMENT_H

#include "exec/Thread.h"

namespace Qz {

class Context;
class Function;
class Process;

// What native code uses to call language functions without holding a thread.
class CallEnvironment
{
  public:
    virtual ~CallEnvironment() = default;
    virtual Value call(const Function* function, Thread::ValueVector& args) const = 0;
    virtual Value callMethodByName(const char* name, Thread::ValueVector& args) const = 0;
    virtual Context* context() const = 0;
};

// Calls on the given thread, or on a new application thread of the process
// borrowed for each call when no thread is given.
class BasicCallEnvironment : public CallEnvironment
{
  public:
    BasicCallEnvironment(Process* p, Thread* t) : process(p), thread(t) {}
    Value call(const Function* function, Thread::ValueVector& args) const override;
    Value callMethodByName(const char* name, Thread::ValueVector& args) const override;
    Context* context() const override;

    Process* process;
    Thread* thread;

  private:
    template <typename Call>
    Value onThread(Call call) const;
};

} // namespace Qz

#endif
