// The node assembler's side of placeholders: where they record their use,
// the functions that hold them, and patching those functions once the whole
// source is read.
#include "compiler/NodeAssembler.h"

#include "compiler/NodePatch.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/Symbol.h"
#include "core/UnresolvedSymbol.h"
#include "core/Variable.h"

namespace Qz {

// Makes the scope a placeholder was created in current again, so that it can be resolved as if the
// assembler still stood there. A recorded scope state is reused as it is; only without one is an
// equivalent chain of states rebuilt from the placeholder's symbols.
void NodeAssembler::enterScopesOf(const ASTNode* placeholder)
{
    if (const ScopeState* state = placeholder->scopeState())
    {
        setScope(state);
        return;
    }
    const ASTNode::ScopeChain& chain = placeholder->scopes();
    ScopeState* state = m_root;
    // The chain lists the innermost symbol first, so it is walked backwards and each new state
    // becomes the child of the one before. A chain of f, N, root gives m_root, then N, then f. The
    // root symbol is skipped because m_root already stands for it.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (*it != m_root->symbol) state = new ScopeState{*it, true, {}, state};
    setScope(state);
}

// Walks outwards, so inside nested functions the innermost one wins. Null means that the current
// scope lies outside any function.
Function* NodeAssembler::currentFunction() const
{
    for (const ScopeState* s = m_scope; s; s = s->parent)
        if (auto* function = dynamic_cast<Function*>(s->symbol)) return function;
    return nullptr;
}

// The declaration takes a slot and joins the frame list even though its type is unknown. Both must
// happen together, since endStackFrame derives addresses from the counter and the length of that
// list.
Node* NodeAssembler::unresolvableStackDeclaration(Name name)
{
    auto* placeholder = new ASTStackDeclaration(m_context->placeholder<UnresolvedDeclaration>(), name, m_slotCounter++,
                                                placeholderPosition(), scopeChain());
    m_frameVariables.push_back(placeholder->variable());
    recordScope(placeholder);
    markCurrentFunctionUnresolved();
    return placeholder;
}

Node* NodeAssembler::unresolvableStackReference(const StackVariable* variable)
{
    for (const ScopeState* s = m_scope; s; s = s->parent)
    {
        // Blocks open namespaces of their own, so these are passed over, as are states that
        // declare nothing. The first scope left decides: a function can be patched later and gets
        // the placeholder, whereas anything else ends in the error below.
        if (!s->declaration || dynamic_cast<const Namespace*>(s->symbol)) continue;
        if (!dynamic_cast<const Function*>(s->symbol)) break;
        auto* placeholder =
            new ASTStackReference(m_context->placeholder<UnresolvedStackReference>(),
                                  const_cast<StackVariable*>(variable), false, placeholderPosition(),
                                  scopeChain());
        recordScope(placeholder);
        markCurrentFunctionUnresolved();
        return placeholder;
    }
    freportError("Unresolved reference to \"%s\"", variable->name().c_str());
    return nullptr;
}

void NodeAssembler::patchUnresolved()
{
    // A function marked again while it is patched is reported, not patched again.
    auto functions = std::move(m_unresolvedFunctions);
    m_unresolvedFunctions.clear();
    for (Function* function : functions) patchFunction(function);
    // Drops the marks made during patching, so that the next call starts with an empty set.
    m_unresolvedFunctions.clear();
}

void NodeAssembler::patchFunction(Function* function)
{
    if (!function->hasUnresolvedBody() || function->isPolymorphic()) return;
    // The flag is lowered before patching so that it can serve as the result: if it is up again
    // afterwards, something in the body is still unresolved.
    function->setUnresolvedBody(false);
    NodePatch(this, function).patch();
    if (function->hasUnresolvedBody())
        freportError("While back patching unresolved symbols in function \"%s\" some symbols not resolvable",
                     function->fullyQualifiedName().c_str());
    else if (Node* body = function->body())
        body->markChangeEnd();
}

} // namespace Qz
