#ifndef QZ_EXEC_GENERICMACHINE_H
#define QZ_EXEC_GENERICMACHINE_H

namespace Qz {

// The twelve machine representations, shared by every context, process and
// thread. The host makes one at start-up, before any language context, and
// destroys it at shutdown, while no language code runs.
class GenericMachine
{
  public:
    GenericMachine();
    ~GenericMachine();
    GenericMachine(const GenericMachine&) = delete;
    GenericMachine& operator=(const GenericMachine&) = delete;
};

} // namespace Qz

#endif
