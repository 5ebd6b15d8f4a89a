#ifndef ZOLISOLATION_WORKERPOOL_H
#define ZOLISOLATION_WORKERPOOL_H

#include "ZolIsolation/WorkerProcess.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ZolIsolation {

// Workers of one program for callers on any thread: each caller leases one
// for its jobs, so the pool grows to the number of callers at work at once
// and its workers are reused.
class WorkerPool
{
  public:
    explicit WorkerPool(std::string program) : m_program(std::move(program)) {}

    const std::string& program() const { return m_program; }

    // A worker of the pool's own, returned to it when the lease goes.
    class Lease
    {
      public:
        Lease(WorkerPool& pool, std::unique_ptr<WorkerProcess> worker) : m_pool(&pool), m_worker(std::move(worker)) {}
        ~Lease()
        {
            if (m_worker) m_pool->giveBack(std::move(m_worker));
        }
        Lease(Lease&&) = default;
        Lease& operator=(Lease&&) = delete;

        WorkerProcess& operator*() const { return *m_worker; }
        WorkerProcess* operator->() const { return m_worker.get(); }

      private:
        WorkerPool* m_pool;
        std::unique_ptr<WorkerProcess> m_worker;
    };

    Lease lease();

  private:
    void giveBack(std::unique_ptr<WorkerProcess> worker);

    const std::string m_program;
    std::mutex m_mutex;
    std::vector<std::unique_ptr<WorkerProcess>> m_idle;
};

} // namespace ZolIsolation

#endif
