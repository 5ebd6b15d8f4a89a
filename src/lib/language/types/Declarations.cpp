/*
 * Builds native functions from name strings and keeps them, in the order made, until publish hands
 * them to a scope.
 */
#include "types/Declarations.h"

#include "core/Symbol.h"

namespace Qz {

Function* Declarations::add(const std::string& name, NodeFunc func, unsigned attributes, const std::string& result,
                            std::initializer_list<std::string> args, Function::CompiledFunction twin)
{
    Function::DeclStringList names;
    for (const std::string& arg : args)
        names.emplace_back(arg.c_str());
    // The constructor takes a tagged list closed by DeclEnd, so a null twin gets its own call
    // without the DeclCompiled entry.
    auto* function = twin ? new Function(m_context, name.c_str(), func, attributes, Function::DeclReturn,
                                         result.c_str(), Function::DeclArgList, &names, Function::DeclCompiled,
                                         twin, Function::DeclEnd)
                          : new Function(m_context, name.c_str(), func, attributes, Function::DeclReturn,
                                         result.c_str(), Function::DeclArgList, &names, Function::DeclEnd);
    m_symbols.push_back(function);
    return function;
}

void Declarations::publish(Symbol* scope)
{
    for (Symbol* symbol : m_symbols)
        scope->addSymbol(symbol);
    // Emptied so that a second publish does not add the same symbols again.
    m_symbols.clear();
}

} // namespace Qz
