/*
 * Both kinds of call go through `onThread`, which settles the thread and passes it to a lambda, so
 * neither repeats that choice.
 */
#include "exec/CallEnvironment.h"

#include "exec/BorrowedThread.h"

namespace Qz {

template <typename Call>
Value BasicCallEnvironment::onThread(Call call) const
{
    if (thread) return call(*thread);
    // The result is complete before `borrowed` is destroyed and gives the thread back.
    const BorrowedThread borrowed(process);
    return call(*borrowed);
}

Value BasicCallEnvironment::call(const Function* function, Thread::ValueVector& args) const
{
    return onThread([&](Thread& t) { return t.call(function, args, false); });
}

Value BasicCallEnvironment::callMethodByName(const char* name, Thread::ValueVector& args) const
{
    return onThread([&](Thread& t) { return t.callMethodByName(name, args, false); });
}

Context* BasicCallEnvironment::context() const { return process->context; }

} // namespace Qz
