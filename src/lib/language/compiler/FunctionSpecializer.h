#ifndef QZ_COMPILER_FUNCTIONSPECIALIZER_H
#define QZ_COMPILER_FUNCTIONSPECIALIZER_H

#include "compiler/NodeAssembler.h"
#include "core/Bindings.h"
#include "exec/Collector.h"
#include "exec/Value.h"

#include <map>
#include <vector>

namespace Qz {

class Function;
class Node;
class ParameterVariable;
class Process;
class Thread;
class Type;
class Variable;

// Makes a new function by copying another's body: partial evaluation turns
// the arguments given values into constants and keeps the others as
// parameters; specialisation replaces the type variables of a polymorphic
// function by the types bound to them, so every call inside is chosen again
// for the concrete types. A copy that cannot be made throws
// InconsistantSignatureException (a body that cannot be copied, a call no
// function fits, an unknown type, a captured variable left without value),
// and BadCastException when the body does not convert to the return type.
// One specialiser serves one request.
class FunctionSpecializer
{
  public:
    using ValueVector = std::vector<Value, GCAllocator<Value>>;

    FunctionSpecializer(const Function* function, Process* process, Thread* thread);

    // A new anonymous function in the current scope. One value and one flag
    // per argument and then per captured variable; a flagged value is fixed.
    Function* partiallyEvaluate(const ValueVector& values, const std::vector<bool>& bound);
    // A new function named like the original and added beside it, with the
    // bound types in place of the type variables.
    Function* specialize(const Bindings& bindings);

  private:
    template <typename Key, typename Mapped>
    using Map = std::map<Key, Mapped, std::less<Key>, GCAllocator<std::pair<const Key, Mapped>>>;

    bool isBound(size_t position) const { return position < m_bound.size() && m_bound[position]; }
    // The parameter of a position the caller leaves open.
    ParameterVariable* openParameter(size_t position, const Type* type);
    Function* copy(Name name, bool anonymous);
    void accumulateVariables(const Symbol* scope);
    void declareVariables();
    const Type* translateType(const Type* type) const;
    // Null where the node cannot be copied; the copy then fails.
    Node* translate(Node* node);
    Node* translatePlaceholder(Node* node);
    Node* translateVariable(Node* node, const Variable* variable);
    Node* translateArguments(Node* node, size_t from, NodeList& list);
    Node* boundValue(const ParameterVariable* parameter);
    // The original called with the fixed values and the new parameters.
    Node* callDirectly();

    NodeAssembler m_assembler;
    const Function* m_function;
    Function* m_new = nullptr;
    ValueVector m_values;
    std::vector<bool> m_bound;
    // Per argument position: the new parameter, or null where the value is fixed.
    std::vector<ParameterVariable*, GCAllocator<ParameterVariable*>> m_parameters;
    Map<const ParameterVariable*, size_t> m_positions;
    std::vector<const Variable*, GCAllocator<const Variable*>> m_variables;
    Map<const Variable*, Variable*> m_copies;
    Bindings m_bindings;
};

} // namespace Qz

#endif
