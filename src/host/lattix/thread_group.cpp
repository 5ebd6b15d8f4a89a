/*
 * Runs queued functions on worker threads that share one queue, one mutex and two condition
 * variables. dispatch() adds a task and wakes a worker through m_work_ready; the worker takes it,
 * runs it without the lock and signals m_all_done once the queue is empty and no task is running.
 * Stopping sets a flag and joins the workers, which empty the queue before they leave.
 */
#include "lattix/thread_group.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <stdexcept>

namespace lattix {

namespace {

// A function that throws must not take the worker (and the process) with it.
void run_guarded(thread_function function, void* argument)
{
    try
    {
        function(argument);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "ERROR: thread_group: dispatched function failed: %s\n", e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "ERROR: thread_group: dispatched function failed\n");
    }
}

} // namespace

thread_group::thread_group(int threads, int, thread_api*,
                           const std::vector<thread_function>* init_functions,
                           const std::vector<void*>* init_arguments)
{
    if (init_functions)
    {
        m_init_functions = *init_functions;
        if (init_arguments && init_arguments->size() < init_functions->size())
            throw std::invalid_argument("thread_group: fewer init arguments than init functions");
        m_init_arguments = init_arguments ? *init_arguments
                                          : std::vector<void*>(init_functions->size(), nullptr);
    }
    try
    {
        // The init lists must be complete by now, because a worker reads them without the lock as
        // soon as it starts.
        for (int i = 0; i < threads; ++i)
            add_thread();
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread would end the process.
        stop_workers();
        throw;
    }
}

thread_group::~thread_group()
{
    stop_workers();
}

void thread_group::stop_workers()
{
    {
        // Setting the flag under the mutex keeps a worker from missing the wake-up between testing
        // its condition and going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = true;
    }
    m_work_ready.notify_all();
    // The mutex is free again here; workers need it to finish, so joining under it would deadlock.
    for (std::thread& thread : m_threads)
        if (thread.joinable()) thread.join();
    m_threads.clear();
}

void thread_group::add_thread()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_threads.reserve(m_threads.size() + 1);
    m_threads.emplace_back(&thread_group::work, this);
}

std::size_t thread_group::num_threads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_threads.size();
}

void thread_group::dispatch(thread_function function, void* argument)
{
    if (!function) throw std::invalid_argument("thread_group: null function dispatched");
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(task{function, argument});
    }
    m_work_ready.notify_one();
}

bool thread_group::control_wait(bool block, double timeout_seconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Init functions are not counted, so this can be true while a worker is still running them.
    if (!block) return idle();
    if (timeout_seconds <= 0.0)
    {
        m_all_done.wait(lock, [this] { return idle(); });
        return true;
    }
    // On a timeout this returns the condition's value at that moment.
    return m_all_done.wait_for(lock, std::chrono::duration<double>(timeout_seconds),
                               [this] { return idle(); });
}

void thread_group::work()
{
    for (std::size_t i = 0; i < m_init_functions.size(); ++i)
        run_guarded(m_init_functions[i], m_init_arguments[i]);

    std::unique_lock<std::mutex> lock(m_mutex);
    while (true)
    {
        m_work_ready.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
        if (m_queue.empty()) return; // stopping, and nothing left to do
        const task next = m_queue.front();
        m_queue.pop_front();
        // Counted before the lock is released, so a task that has left the queue but not yet
        // returned never looks idle.
        ++m_running;
        // Lets other workers take tasks meanwhile, and lets the function itself call dispatch().
        lock.unlock();
        run_guarded(next.function, next.argument);
        lock.lock();
        --m_running;
        if (idle()) m_all_done.notify_all();
    }
}

} // namespace lattix
