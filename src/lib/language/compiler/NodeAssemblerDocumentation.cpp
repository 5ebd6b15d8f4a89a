// The node assembler's documentation: texts given to symbols in a
// documentation block, or kept for the next declaration of a name.
#include "compiler/NodeAssembler.h"

#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/Symbol.h"
#include "core/Type.h"
#include "core/Variable.h"
#include "exec/QzProcess.h"

namespace Qz {

namespace {

// With a type, only the symbols that are that type or whose value has it.
bool documents(const Symbol* symbol, const Type* type)
{
    if (!type || symbol == type) return true;
    if (const auto* function = dynamic_cast<const Function*>(symbol))
        return static_cast<const Type*>(function->type()) == type;
    if (const auto* variable = dynamic_cast<const Variable*>(symbol)) return variable->storageClass() == type;
    return false;
}

} // namespace

void NodeAssembler::addDocumentation(Name name, Object* documentation, const Type* type)
{
    if (!m_documentationModule)
    {
        m_scope->documentation[name] = documentation;
        return;
    }
    Symbol* found = m_documentationModule->findSymbolByQualifiedName(name, false);
    if (!found || !m_process) return;
    for (const Symbol* s = found->firstOverload(); s; s = s->nextOverload())
        if (documents(s, type)) m_process->documentation[s] = documentation;
}

} // namespace Qz
