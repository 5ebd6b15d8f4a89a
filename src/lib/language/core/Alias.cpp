/*
 * Implements a symbol that forwards to another, given directly or as a path that is looked up when
 * the target is first needed. A failed lookup stores nothing, so the next use tries again.
 */
#include "core/Alias.h"

#include "core/Context.h"

#include <ostream>

namespace Qz {

Alias::Alias(Context* context, const char* name, Symbol* target) : Symbol(context, name), m_target(target) {}

Alias::Alias(Context* context, const char* name, const char* targetPath)
    : Symbol(context, name), m_target(nullptr), m_targetPath(context->internName(targetPath))
{
}

Symbol* Alias::alias()
{
    if (!m_target) resolve();
    return m_target;
}

const Symbol* Alias::alias() const { return const_cast<Alias*>(this)->alias(); }

void Alias::set(const Symbol* target)
{
    // The old resolve state is cleared first; a null target therefore leaves the alias unresolved,
    // and the next use goes back to the path.
    m_target = const_cast<Symbol*>(target);
    clearStateBits(ResolveStateMask);
    if (target) setStateBits(Resolved);
}

const Type* Alias::nodeReturnType(const Node*) const { return nullptr; }

bool Alias::resolveSymbols() const
{
    if (!m_target) m_target = const_cast<Symbol*>(globalScope())->findSymbolByQualifiedName(m_targetPath, true);
    return m_target != nullptr;
}

void Alias::output(std::ostream& out) const
{
    out << fullyQualifiedName() << " -> ";
    // Printing asks for the target and so can itself trigger the lookup.
    if (const Symbol* target = alias())
        out << target->fullyQualifiedName();
    else
        out << m_targetPath << " (*unresolved*)";
}

void Alias::outputNode(std::ostream& out, const Node*) const { output(out); }

void Alias::symbolDependancies(std::vector<const Symbol*>& out)
{
    if (const Symbol* target = alias()) out.push_back(target);
}

} // namespace Qz
