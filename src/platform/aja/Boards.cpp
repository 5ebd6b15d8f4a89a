// The scripted boards, the scanner that finds them and the interrupt clock
// that plays their AutoCirculate channels out.
#include <ntv2/Formats.h>
#include <ntv2/ScriptedBoards.h>

#include <chrono>
#include <condition_variable>
#include <thread>

namespace NTV2Script {

namespace {

// Keeps the scripted boards in one process-wide list and plays their queued frames out on timed
// interrupts. The clock thread and stepClock() both call tick() under g_mutex. A tick moves frames
// from a running channel's queue to its played list, raises the interrupt count and wakes
// waitForInterrupts(). The thread starts with the first setClockSpeed(), holdClock() or
// waitForInterrupts(); holding the clock before stepping it keeps timed ticks out of the count.
std::recursive_mutex g_mutex;
std::condition_variable_any g_interrupt;
std::vector<Board> g_boards;
size_t g_scanCalls = 0;
unsigned long long g_interrupts = 0;
double g_speed = 1.0;
bool g_held = false;

// One interrupt on every board: a starting channel runs from now on; a
// running one plays its oldest frame, or repeats the last when it is dry.
void tick()
{
    for (Board& board : g_boards)
        for (ChannelState& channel : board.channels)
        {
            if (channel.autoCirculate == NTV2_AUTOCIRCULATE_STARTING)
            {
                // Nothing is played on this interrupt; the first queued frame goes out on the next
                // one.
                channel.autoCirculate = NTV2_AUTOCIRCULATE_RUNNING;
            }
            else if (channel.autoCirculate == NTV2_AUTOCIRCULATE_RUNNING)
            {
                if (!channel.queued.empty())
                {
                    channel.played.push_back({channel.queued.front(), false});
                    channel.queued.pop_front();
                }
                else if (!channel.played.empty())
                {
                    channel.played.push_back({channel.played.back().frame, true});
                }
            }
        }
    ++g_interrupts;
    g_interrupt.notify_all();
}

double interruptSeconds()
{
    // The first channel of the first board sets the pace for all boards. At 25 frames per second
    // and speed 10 the period is 1 / 250 = 0.004 s; an unknown format gives rate 0 and falls back
    // to 60.
    const NTV2VideoFormat format = g_boards.empty() ? NTV2_FORMAT_UNKNOWN : g_boards[0].channels[0].videoFormat;
    const double rate = GetFramesPerSecond(GetNTV2FrameRateFromVideoFormat(format));
    return 1.0 / ((rate > 0.0 ? rate : 60.0) * g_speed);
}

// The clock thread lives from the first use to the end of the process. It
// reads the format facts, so it makes sure they are built first (and so go
// after it at exit).
class Clock
{
  public:
    Clock()
    {
        GetNTV2FrameRateFromVideoFormat(NTV2_FORMAT_720p_6000);
        m_thread = std::thread([this] { run(); });
    }
    ~Clock()
    {
        {
            // The flag changes under the mutex so that run() cannot test it and then miss the
            // wake-up. The lock ends before join(), as run() needs the mutex to finish.
            std::lock_guard<std::recursive_mutex> lock(g_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }

  private:
    void run()
    {
        std::unique_lock<std::recursive_mutex> lock(g_mutex);
        while (!m_stop)
        {
            // Worked out anew on each turn, so a changed speed or format counts from the next
            // wait.
            const auto period = std::chrono::duration<double>(interruptSeconds());
            m_wake.wait_for(lock, period, [this] { return m_stop; });
            if (!m_stop && !g_held) tick();
        }
    }

    bool m_stop = false;
    std::condition_variable_any m_wake;
    std::thread m_thread;
};

void startClock()
{
    static Clock clock;
}

} // namespace

void setBoards(const std::vector<Board>& boards)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_boards = boards;
    // The interrupt count is not reset with the boards, so interrupts() runs on.
    g_scanCalls = 0;
}

std::vector<Board>& boards()
{
    return g_boards;
}

Board& board(size_t index)
{
    return g_boards.at(index);
}

size_t scanCalls()
{
    return g_scanCalls;
}

void countScan()
{
    ++g_scanCalls;
}

std::vector<std::string> callsNamed(size_t index, const std::string& name)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    std::vector<std::string> calls;
    // The added bracket ends the name, so a longer call name that starts the same does not match.
    for (const std::string& line : board(index).log)
        if (line.compare(0, name.size() + 1, name + "(") == 0) calls.push_back(line);
    return calls;
}

std::unique_lock<std::recursive_mutex> lockBoards()
{
    // The mutex is recursive, so a card call that holds this lock can enter logged(), which takes
    // it again.
    return std::unique_lock<std::recursive_mutex>(g_mutex);
}

std::vector<PlayedFrame> played(size_t index, size_t channel)
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return board(index).channels.at(channel).played;
}

void setClockSpeed(double speed)
{
    startClock();
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_speed = speed > 0.0 ? speed : 1.0;
}

void holdClock(bool hold)
{
    startClock();
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_held = hold;
}

void stepClock(size_t count)
{
    // One lock over all the steps keeps the clock thread from slipping a tick in between.
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    for (size_t i = 0; i < count; ++i) tick();
}

unsigned long long interrupts()
{
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    return g_interrupts;
}

bool waitForInterrupts(unsigned long long count, double seconds)
{
    startClock();
    // The wait gives up one level of the recursive lock, so a caller that already holds
    // lockBoards() would keep the clock from ticking until the time runs out.
    std::unique_lock<std::recursive_mutex> lock(g_mutex);
    const unsigned long long target = g_interrupts + count;
    return g_interrupt.wait_for(lock, std::chrono::duration<double>(seconds),
                                [target] { return g_interrupts >= target; });
}

} // namespace NTV2Script
