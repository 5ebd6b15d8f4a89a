#ifndef BMDOUTPUT_REFERENCECOUNTED_H
#define BMDOUTPUT_REFERENCECOUNTED_H

#include <DeckLinkAPI.h>

#include <atomic>

namespace BmdOutput {

// The reference count of an object this plug-in hands the driver: one
// reference at construction, deleted with its last. Atomic, since the driver
// takes and drops references on its own threads.
template <class Interface> class ReferenceCounted : public Interface
{
  public:
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) delete this;
        return left;
    }

  protected:
    ReferenceCounted() = default;
    ~ReferenceCounted() override = default;

  private:
    std::atomic<ULONG> m_references{1};
};

} // namespace BmdOutput

#endif
