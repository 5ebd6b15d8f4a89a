#ifndef QZ_CORE_ARCHIVINGPAUSED_H
#define QZ_CORE_ARCHIVINGPAUSED_H

#include "core/Context.h"

namespace Qz {

// Clears the context's archive flag for its lifetime and puts it back after,
// also when an exception leaves: symbols made meanwhile (what the built-in
// types and the types a type makes for itself declare) are no module's own.
class ArchivingPaused
{
  public:
    explicit ArchivingPaused(Context* context) : m_context(context), m_was(context->archiving())
    {
        context->setArchiving(false);
    }
    ~ArchivingPaused() { m_context->setArchiving(m_was); }
    ArchivingPaused(const ArchivingPaused&) = delete;
    ArchivingPaused& operator=(const ArchivingPaused&) = delete;

  private:
    Context* m_context;
    bool m_was;
};

} // namespace Qz

#endif
