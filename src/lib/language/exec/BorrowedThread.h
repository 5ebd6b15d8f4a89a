#ifndef QZ_EXEC_BORROWEDTHREAD_H
#define QZ_EXEC_BORROWEDTHREAD_H

#include "exec/QzProcess.h"

namespace Qz {

// A new application thread of a process for one scope: released when the
// scope ends, also when an exception leaves it.
class BorrowedThread
{
  public:
    explicit BorrowedThread(Process* process) : m_process(process), m_thread(process->newApplicationThread()) {}
    ~BorrowedThread() { m_process->releaseApplicationThread(m_thread); }
    BorrowedThread(const BorrowedThread&) = delete;
    BorrowedThread& operator=(const BorrowedThread&) = delete;

    Thread& operator*() const { return *m_thread; }
    Thread* operator->() const { return m_thread; }

  private:
    Process* m_process;
    Thread* m_thread;
};

} // namespace Qz

#endif
