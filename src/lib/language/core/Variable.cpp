#include "core/Variable.h"

#include "core/Context.h"
#include "core/ReferenceType.h"
#include "exec/MachineRep.h"

namespace Qz {

Variable::Variable(Context* context, const char* name, const Type* type, int32_t address, unsigned attributes)
    : Symbol(context, name), m_storageClass(type), m_address(address), m_implicitType(attributes & ImplicitType)
{
}

Variable::Variable(Context* context, const char* name, const char* typeName, int32_t address, unsigned attributes)
    : Symbol(context, name), m_storageClass(nullptr), m_storageClassName(context->internName(typeName)),
      m_address(address), m_implicitType(attributes & ImplicitType)
{
}

const Type* Variable::storageClass() const
{
    if (!m_storageClass) resolve();
    return m_storageClass;
}

Name Variable::storageClassName() const
{
    const Type* type = storageClass();
    return type ? type->fullyQualifiedName() : m_storageClassName;
}

void Variable::setStorageClass(const Type* type) { m_storageClass = type; }

const Type* Variable::typeNamed(const Context* context, Name name)
{
    std::vector<const Symbol*> found;
    static_cast<const Symbol*>(context->globalModule())->findSymbols(name, found);
    const Type* only = nullptr;
    for (const Symbol* symbol : found)
    {
        const auto* type = dynamic_cast<const Type*>(symbol);
        if (!type) continue;
        if (only) return nullptr;
        only = type;
    }
    return only;
}

bool Variable::resolveSymbols() const
{
    if (!m_storageClass) m_storageClass = typeNamed(context(), m_storageClassName);
    return m_storageClass != nullptr;
}

const Type* Variable::nodeReturnType(const Node*) const
{
    const Type* type = storageClass();
    if (!type) return nullptr;
    return type->referenceType() ? type->referenceType() : type;
}

const Type* Variable::typeOfNode(const Node* node, NodeFunc referenceFunc) const
{
    const Type* type = storageClass();
    if (!type) return nullptr;
    return node->func == referenceFunc ? type->referenceType() : type;
}

const Type* StackVariable::nodeReturnType(const Node* node) const
{
    const Type* type = storageClass();
    if (type && type->isPattern()) return type->nodeReturnType(node);
    return type ? typeOfNode(node, type->machineRep()->referenceStack) : nullptr;
}

GlobalVariable::GlobalVariable(Context* context, const char* name, const Type* type, int32_t index,
                               unsigned attributes, Node* initializer)
    : Variable(context, name, type, index, attributes), m_initializer(initializer)
{
}

const Type* GlobalVariable::nodeReturnType(const Node* node) const
{
    const Type* type = storageClass();
    return type ? typeOfNode(node, type->machineRep()->referenceGlobal) : nullptr;
}

MemberVariable::MemberVariable(Context* context, const char* name, const Type* type, int32_t index, bool hidden,
                               Attribute attributes)
    : Variable(context, name, type, index, attributes), m_offset(0), m_hidden(hidden)
{
}

MemberVariable::MemberVariable(Context* context, const char* name, const char* typeName, int32_t index,
                               bool hidden, Attribute attributes)
    : Variable(context, name, typeName, index, attributes), m_offset(0), m_hidden(hidden)
{
}

// A node yields the member's address when its function is one of the
// reference functions of the enclosing type's representation.
const Type* MemberVariable::nodeReturnType(const Node* node) const
{
    const auto* owner = dynamic_cast<const Type*>(scope());
    if (!owner) return nullptr;
    const Type* type = storageClass();
    if (!type) return nullptr;
    const MachineRep* rep = owner->machineRep();
    if (node->func && (node->func == rep->referenceMember || node->func == rep->referenceClassMember))
        return type->referenceType();
    return type;
}

InternalTypeMemberVariable::InternalTypeMemberVariable(Context* context, const char* name, const Class* baseClass)
    : MemberVariable(context, name, typeName, 0, true, Attribute(3)), m_baseClass(baseClass)
{
}

} // namespace Qz
