#ifndef FILMSCAN_WORKINGBUFFER_H
#define FILMSCAN_WORKINGBUFFER_H

#include <ZolFB/FrameBuffer.h>

namespace ZolFB {
namespace FilmScan {

// The buffer a writer prepares from the caller's: each conversion's result
// replaces the current buffer, an intermediate is deleted as soon as it is
// replaced, and the last one when the writer is done (also on an exception).
// The caller's buffer is never changed or deleted.
class WorkingBuffer
{
  public:
    explicit WorkingBuffer(const FrameBuffer& original) : m_current(&original), m_original(&original) {}
    ~WorkingBuffer() { release(); }
    WorkingBuffer(const WorkingBuffer&) = delete;
    WorkingBuffer& operator=(const WorkingBuffer&) = delete;

    const FrameBuffer& operator*() const { return *m_current; }
    const FrameBuffer* operator->() const { return m_current; }
    const FrameBuffer* get() const { return m_current; }
    bool isOriginal() const { return m_current == m_original; }

    // Takes the result of an operation on the current buffer: a new buffer
    // replaces it, the argument itself changes nothing.
    void replace(const FrameBuffer* result)
    {
        if (result == m_current) return;
        release();
        m_current = result;
    }
    // The current buffer, to change in place (a copy when it is still the caller's).
    FrameBuffer* editable()
    {
        if (isOriginal()) replace(m_original->copy());
        return const_cast<FrameBuffer*>(m_current);
    }

  private:
    void release()
    {
        if (!isOriginal()) delete const_cast<FrameBuffer*>(m_current);
        m_current = m_original;
    }

    const FrameBuffer* m_current;
    const FrameBuffer* m_original;
};

} // namespace FilmScan
} // namespace ZolFB

#endif
