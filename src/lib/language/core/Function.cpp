#include "core/Function.h"

#include "core/Type.h"

#include <ostream>

namespace Qz {

Function::Function(Context* context, const char* name)
    : Symbol(context, name), m_returnType(nullptr), m_nodeFunc(nullptr), m_body(nullptr), m_frameSize(0),
      m_interfaceNumber(0), m_attributes(0)
{
}

const Type* Function::nodeReturnType(const Node*) const { return m_returnType; }

void Function::setArgTypes(const std::vector<const Type*>& types) { m_argTypes.assign(types.begin(), types.end()); }

void Function::setAttributes(unsigned attributes)
{
    m_attributes = attributes;
    if (attributes & AttrDataNode) setStateBits(DataBit);
}

NodeFunc Function::func(Node*) const { return m_nodeFunc; }

// The declaration: "name (return; arg, arg)".
void Function::output(std::ostream& out) const
{
    if (hasAttribute(AttrOperator)) out << "operator ";
    out << fullyQualifiedName() << " (";
    if (m_returnType) out << m_returnType->fullyQualifiedName();
    out << ";";
    for (size_t i = 0; i < m_argTypes.size(); ++i)
        out << (i ? ", " : " ") << m_argTypes[i]->fullyQualifiedName();
    out << ")";
}

} // namespace Qz
