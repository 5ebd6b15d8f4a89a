#ifndef ZOLUTIL_TIMER_H
#define ZOLUTIL_TIMER_H

#include <chrono>

namespace ZolUtil {

// A stopwatch on the monotonic clock.
class Timer
{
  public:
    explicit Timer(bool running = true);

    // Starts timing from now (also when already running).
    void start();
    // Freezes elapsed() at its current value.
    void stop();
    bool isRunning() const { return m_running; }
    // Seconds from start() to now, or to stop() once stopped; 0 before any start.
    double elapsed() const;

  private:
    using Clock = std::chrono::steady_clock;
    Clock::time_point m_start;
    Clock::time_point m_stop;
    bool m_running = false;
};

} // namespace ZolUtil

#endif
