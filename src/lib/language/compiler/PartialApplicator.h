#ifndef QZ_COMPILER_PARTIALAPPLICATOR_H
#define QZ_COMPILER_PARTIALAPPLICATOR_H

#include "compiler/NodeAssembler.h"
#include "exec/Collector.h"
#include "exec/Value.h"

#include <vector>

namespace Qz {

class Function;
class ParameterVariable;
class Process;
class Thread;

// Wraps a function with some of its arguments fixed: the new anonymous
// function, added to the current scope, takes the arguments left open and
// calls the wrapped one with the fixed values as constants. Called as a
// method, the call dispatches on the class of the receiver (the first
// argument). InconsistantSignatureException when no call can be built,
// BadCastException when its value does not convert to the return type.
class PartialApplicator
{
  public:
    using ValueVector = std::vector<Value, GCAllocator<Value>>;

    // One value and one flag per argument and then per captured variable; a
    // flagged value is fixed. Builds the function at once.
    PartialApplicator(const Function* function, Process* process, Thread* thread, const ValueVector& values,
                      const std::vector<bool>& bound, bool callAsMethod);

    Function* function() const { return m_new; }

  private:
    using ParameterVector = std::vector<ParameterVariable*, GCAllocator<ParameterVariable*>>;

    // The call of the wrapped function: per position, the open parameter's
    // value or the fixed value.
    Node* generate(const ValueVector& values, const ParameterVector& open);

    NodeAssembler m_assembler;
    const Function* m_function;
    Function* m_new = nullptr;
    bool m_callAsMethod;
};

} // namespace Qz

#endif
