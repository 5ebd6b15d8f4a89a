#ifndef QZ_EXEC_WORKERHANDOFF_H
#define QZ_EXEC_WORKERHANDOFF_H

#include <pthread.h>

namespace Qz {

class Node;

// Where a worker thread and the thread that hands it work meet: one mutex and
// condition hand a root node over, a second pair reports the finished run. It
// guards the worker thread's root node (null while idle) and its keep-running
// flag, which the thread object holds.
class WorkerHandOff
{
  public:
    WorkerHandOff(const Node*& rootNode, bool& keepRunning);
    ~WorkerHandOff();
    WorkerHandOff(const WorkerHandOff&) = delete;
    WorkerHandOff& operator=(const WorkerHandOff&) = delete;

    // Caller's side: `beginHandOver`, set the root node, `handOver`, and when
    // waiting `waitForRun`. The completion lock is taken before the node is
    // handed over, so the completion signal cannot be missed.
    void beginHandOver(bool wait);
    void handOver();
    void waitForRun();
    // Waits until the worker is idle.
    void waitWhileBusy();
    // Clears keep-running and wakes an idle worker so it leaves its loop.
    void stop();

    // Worker's side: waits for a root node; false once stopped with no work.
    bool waitForWork();
    // Clears the root node and reports the finished run.
    void finishRun();

  private:
    void waitForIdleLocked();

    const Node*& m_rootNode;
    bool& m_keepRunning;
    pthread_mutex_t m_runMutex;
    pthread_cond_t m_runCondition;
    pthread_mutex_t m_doneMutex;
    pthread_cond_t m_doneCondition;
};

} // namespace Qz

#endif
