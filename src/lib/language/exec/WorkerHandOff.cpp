/*
 * Passes root nodes to a worker and reports their completion through a shared node pointer that
 * doubles as the busy mark. The caller stores a node and signals; waitForWork sees it and returns
 * with the lock released, and finishRun sets the pointer back to null, which is what the waiting
 * functions look for.
 */
#include "exec/WorkerHandOff.h"

namespace Qz {

WorkerHandOff::WorkerHandOff(const Node*& rootNode, bool& keepRunning)
    : m_rootNode(rootNode), m_keepRunning(keepRunning)
{
    pthread_mutex_init(&m_runMutex, nullptr);
    pthread_cond_init(&m_runCondition, nullptr);
    pthread_mutex_init(&m_doneMutex, nullptr);
    pthread_cond_init(&m_doneCondition, nullptr);
}

WorkerHandOff::~WorkerHandOff()
{
    pthread_mutex_destroy(&m_runMutex);
    pthread_cond_destroy(&m_runCondition);
    pthread_mutex_destroy(&m_doneMutex);
    pthread_cond_destroy(&m_doneCondition);
}

// Returns with the locks held. handOver releases the run lock, and after a call with wait set,
// waitForRun must follow to release the completion lock.
void WorkerHandOff::beginHandOver(bool wait)
{
    pthread_mutex_lock(&m_runMutex);
    if (wait) pthread_mutex_lock(&m_doneMutex);
}

void WorkerHandOff::handOver()
{
    pthread_cond_signal(&m_runCondition);
    pthread_mutex_unlock(&m_runMutex);
}

void WorkerHandOff::waitForRun()
{
    waitForIdleLocked();
    pthread_mutex_unlock(&m_doneMutex);
}

void WorkerHandOff::waitWhileBusy()
{
    pthread_mutex_lock(&m_doneMutex);
    waitForIdleLocked();
    pthread_mutex_unlock(&m_doneMutex);
}

void WorkerHandOff::waitForIdleLocked()
{
    // The caller must hold the completion lock. Waiting releases it while asleep, which lets
    // finishRun in; the loop covers wakeups that come with the node still set.
    while (m_rootNode)
        pthread_cond_wait(&m_doneCondition, &m_doneMutex);
}

// The worker may tear the thread object, and this with it, down as soon as
// the mutex is released: nothing here touches it afterwards.
void WorkerHandOff::stop()
{
    pthread_mutex_lock(&m_runMutex);
    m_keepRunning = false;
    pthread_cond_signal(&m_runCondition);
    pthread_mutex_unlock(&m_runMutex);
}

bool WorkerHandOff::waitForWork()
{
    pthread_mutex_lock(&m_runMutex);
    while (!m_rootNode && m_keepRunning)
        pthread_cond_wait(&m_runCondition, &m_runMutex);
    // A node still pending when stop is called counts as work, so it is returned as such before
    // the worker is told to leave.
    const bool work = m_rootNode != nullptr;
    pthread_mutex_unlock(&m_runMutex);
    return work;
}

void WorkerHandOff::finishRun()
{
    pthread_mutex_lock(&m_doneMutex);
    m_rootNode = nullptr;
    pthread_cond_signal(&m_doneCondition);
    pthread_mutex_unlock(&m_doneMutex);
}

} // namespace Qz
