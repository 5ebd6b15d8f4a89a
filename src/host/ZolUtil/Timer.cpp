/*
 * Measures seconds on a clock, up to now while running and up to the last stop otherwise.
 */
#include "ZolUtil/Timer.h"

namespace ZolUtil {

Timer::Timer(bool running) : m_start(Clock::now()), m_stop(m_start)
{
    if (running) start();
}

void Timer::start()
{
    m_start = Clock::now();
    m_running = true;
}

void Timer::stop()
{
    // A repeated stop() must not move the recorded end.
    if (!m_running) return;
    m_stop = Clock::now();
    m_running = false;
}

double Timer::elapsed() const
{
    const Clock::time_point end = m_running ? Clock::now() : m_stop;
    return std::chrono::duration<double>(end - m_start).count();
}

} // namespace ZolUtil
