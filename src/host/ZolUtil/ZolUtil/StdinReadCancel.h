#ifndef ZOLUTIL_STDINREADCANCEL_H
#define ZOLUTIL_STDINREADCANCEL_H

#include <atomic>

namespace ZolUtil {

// Ends reads of standard input (file streams of the path "-") that a thread
// is blocked in because the producer stalls without closing its end. A thread
// puts its reads under the object with ScopedStdinReadCancel; cancel() wakes a
// read in progress and makes it throw FileStreamException, as a frame cut
// short does. Cancelling is for good: later reads under the object fail at once.
class StdinReadCancel
{
  public:
    StdinReadCancel();
    ~StdinReadCancel();
    StdinReadCancel(const StdinReadCancel&) = delete;
    StdinReadCancel& operator=(const StdinReadCancel&) = delete;

    // Any thread; more than once is harmless.
    void cancel();
    bool cancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    // Becomes readable when cancelled (for poll).
    int wakeDescriptor() const { return m_wake; }

  private:
    int m_wake;
    std::atomic<bool> m_cancelled{false};
};

// While it lives, the constructing thread's reads of standard input are under
// `cancel` (the object must outlive the scope).
class ScopedStdinReadCancel
{
  public:
    explicit ScopedStdinReadCancel(const StdinReadCancel& cancel);
    ~ScopedStdinReadCancel();
    ScopedStdinReadCancel(const ScopedStdinReadCancel&) = delete;
    ScopedStdinReadCancel& operator=(const ScopedStdinReadCancel&) = delete;

    // The current thread's object, or null.
    static const StdinReadCancel* current();

  private:
    const StdinReadCancel* m_previous;
};

} // namespace ZolUtil

#endif
