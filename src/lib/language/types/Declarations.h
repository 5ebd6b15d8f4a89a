#ifndef QZ_TYPES_DECLARATIONS_H
#define QZ_TYPES_DECLARATIONS_H

#include "core/Function.h"
#include "exec/Collector.h"
#include "exec/Node.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace Qz {

class Context;
class Symbol;

// The declarations a type's load() makes, collected in order and published
// together into a scope.
class Declarations
{
  public:
    explicit Declarations(Context* context) : m_context(context) {}

    Context* context() const { return m_context; }

    // A native function of that result and argument type names, with its
    // compiled twin unless that is null.
    template <typename Twin = void (*)()>
    Function* function(const std::string& name, NodeFunc func, unsigned attributes, const std::string& result,
                       std::initializer_list<std::string> args, Twin twin = nullptr)
    {
        return add(name, func, attributes, result, args, reinterpret_cast<Function::CompiledFunction>(twin));
    }
    // A native function whose arguments are named parameter objects.
    template <typename... Parameters>
    Function* withParameters(const std::string& name, NodeFunc func, unsigned attributes, const std::string& result,
                             Parameters*... parameters)
    {
        auto* function = new Function(m_context, name.c_str(), func, attributes, Function::DeclReturn, result.c_str(),
                                      Function::DeclParameters, parameters..., Function::DeclEnd);
        m_symbols.push_back(function);
        return function;
    }
    void add(Symbol* symbol) { m_symbols.push_back(symbol); }
    // Adds everything collected to the scope, in order, and starts afresh.
    void publish(Symbol* scope);

  private:
    Function* add(const std::string& name, NodeFunc func, unsigned attributes, const std::string& result,
                  std::initializer_list<std::string> args, Function::CompiledFunction twin);

    Context* m_context;
    // In collected memory: the declarations are reachable only from here until published.
    std::vector<Symbol*, GCAllocator<Symbol*>> m_symbols;
};

} // namespace Qz

#endif
