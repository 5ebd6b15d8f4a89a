/*
 * Hands out the idle worker returned last, or a new one when none is idle; the Lease brings it
 * back through giveBack().
 */
#include "ZolIsolation/WorkerPool.h"

namespace ZolIsolation {

WorkerPool::Lease WorkerPool::lease()
{
    std::unique_ptr<WorkerProcess> worker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_idle.empty())
        {
            worker = std::move(m_idle.back());
            m_idle.pop_back();
        }
    }
    // Made outside the lock, so that other callers need not wait for it.
    return Lease(*this, worker ? std::move(worker) : std::make_unique<WorkerProcess>(m_program));
}

void WorkerPool::giveBack(std::unique_ptr<WorkerProcess> worker)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_idle.push_back(std::move(worker));
}

} // namespace ZolIsolation
