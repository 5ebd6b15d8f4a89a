#ifndef LATTIX_THREAD_GROUP_H
#define LATTIX_THREAD_GROUP_H

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace lattix {

typedef void (*thread_function)(void*);

// A threading back end a host may pass in. This library always uses the
// standard threads; the structure has no members.
struct thread_api
{
};

// Worker threads that take dispatched functions in the order they were queued
// (with one worker, they run one after another in that order).
class thread_group
{
  public:
    // Starts `threads` workers (0 is allowed: work waits for add_thread). The
    // second argument is kept for the host's signature and has no effect.
    // Each worker, before it takes any work, calls every function of
    // `init_functions` with the argument of the same index in
    // `init_arguments` (null when no argument list is given); an argument
    // list shorter than the function list throws std::invalid_argument.
    thread_group(int threads, int reserved = 0, thread_api* api = nullptr,
                 const std::vector<thread_function>* init_functions = nullptr,
                 const std::vector<void*>* init_arguments = nullptr);
    // Lets the workers finish every queued function, then ends them (with no
    // worker, queued functions are dropped).
    ~thread_group();
    thread_group(const thread_group&) = delete;
    thread_group& operator=(const thread_group&) = delete;

    // Starts one more worker.
    void add_thread();
    std::size_t num_threads() const;

    // Queues function(argument) for a worker and returns at once.
    void dispatch(thread_function function, void* argument);

    // Whether every dispatched function has returned. With `block`, waits for
    // that: without limit when `timeout_seconds` <= 0, else at most that long.
    // Without `block`, only looks. Blocking with work queued and no worker
    // waits until a worker is added; a dispatched function must not wait on
    // its own group.
    bool control_wait(bool block, double timeout_seconds);

  private:
    struct task
    {
        thread_function function;
        void* argument;
    };

    void work();
    void stop_workers();
    bool idle() const { return m_queue.empty() && m_running == 0; }

    std::vector<thread_function> m_init_functions;
    std::vector<void*> m_init_arguments;

    mutable std::mutex m_mutex;
    std::condition_variable m_work_ready;
    std::condition_variable m_all_done;
    std::deque<task> m_queue;
    std::size_t m_running = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace lattix

#endif
