/*
 * Pairs a name with a value and a type given either as an object or as text. While m_type is null,
 * type() calls resolve(), and a lookup that succeeds is kept in the mutable m_type, so const
 * callers such as output() can trigger it. Once m_type is set, the text name is no longer
 * consulted.
 */
#include "core/SymbolicConstant.h"

#include "core/Context.h"
#include "core/Type.h"

#include <ostream>

namespace Qz {

SymbolicConstant::SymbolicConstant(Context* context, const char* name, const Type* type, const Value& value)
    : Symbol(context, name), m_type(type), m_value(value)
{
}

SymbolicConstant::SymbolicConstant(Context* context, const char* name, const char* typeName, const Value& value)
    : Symbol(context, name), m_type(nullptr), m_typeName(context->internName(typeName)), m_value(value)
{
}

const Type* SymbolicConstant::type() const
{
    if (!m_type) resolve();
    return m_type;
}

// A use may come while the type is being declared: one more try.
const Type* SymbolicConstant::nodeReturnType(const Node*) const
{
    if (!type()) resolve();
    return m_type;
}

bool SymbolicConstant::resolveSymbols() const
{
    if (m_type) return true;
    // Symbols of one name are chained as overloads, and a function may share the type's name, so
    // the walk passes over symbols that are not types and stops at the first one that is.
    for (const Symbol* s = globalScope()->findSymbol(m_typeName); s && !m_type; s = s->nextOverload())
        m_type = dynamic_cast<const Type*>(s);
    return m_type != nullptr;
}

void SymbolicConstant::output(std::ostream& out) const
{
    out << fullyQualifiedName() << " = ";
    if (const Type* t = type())
    {
        out << t->fullyQualifiedName() << " ";
        t->outputValue(out, m_value, false);
    }
    else
        out << m_typeName << " (*unresolved*)";
}

void SymbolicConstant::outputNode(std::ostream& out, const Node*) const { output(out); }

} // namespace Qz
