/*
 * Implements what placeholder nodes share: construction, recognising one among ordinary nodes, and
 * tracing a failure to its source. The base hooks leave the node and its children as they are and
 * resolve to null, so a derived placeholder must override resolve to be replaced.
 */
#include "core/ASTNode.h"

#include "core/Context.h"
#include "core/Symbol.h"
#include "core/UnresolvedSymbol.h"
#include "core/Variable.h"
#include "exec/BaseFunctions.h"

namespace Qz {

ASTNode::ASTNode(const Symbol* placeholder, const std::vector<Node*>& args, const Position& position,
                 const ScopeChain& scopes)
    : AnnotatedNode(int(args.size()), nodeFunc<void>(BaseFunctions::unresolved), placeholder, position.line,
                    position.column, position.file),
      m_scopes(scopes)
{
    if (!args.empty()) setArgs(args.data(), args.size());
}

const ASTNode* ASTNode::of(const Node* node)
{
    // The symbol decides whether the downcast below is valid. A constructor placeholder's symbol
    // is excluded because its node is not an ASTNode.
    const Symbol* symbol = node ? node->symbol : nullptr;
    if (!dynamic_cast<const UnresolvedSymbol*>(symbol) || dynamic_cast<const UnresolvedConstructor*>(symbol))
        return nullptr;
    return static_cast<const ASTNode*>(node);
}

std::string ASTNode::heldName(const ASTNode* placeholder)
{
    if (const auto* named = dynamic_cast<const ASTName*>(placeholder))
        return named->name().isNull() ? std::string() : named->name().str();
    if (const auto* about = dynamic_cast<const ASTSymbol*>(placeholder))
        return about->held() ? about->held()->fullyQualifiedName().str() : std::string();
    return std::string();
}

const ASTNode* ASTNode::unresolvedCause(const ASTNode* placeholder)
{
    // Searches depth first and takes the first argument whose cause has a name. For f(g(1)) with
    // both unknown, the placeholder for g is returned, not the one for f. Causes without a name
    // are passed over.
    for (size_t i = 0; i < placeholder->numArgs(); ++i)
        if (const ASTNode* inner = ASTNode::of(placeholder->arg(i)))
        {
            const ASTNode* cause = unresolvedCause(inner);
            if (!heldName(cause).empty()) return cause;
        }
    return placeholder;
}

Node* ASTNode::preResolve(NodePatch&) { return this; }

Node* ASTNode::childVisit(NodePatch&, Node* child, size_t) { return child; }

Node* ASTNode::resolve(NodePatch&) { return nullptr; }

// The left side becomes argument 0 and the right side argument 1, the order that resolving relies
// on.
ASTAssign::ASTAssign(const Symbol* placeholder, Node* left, Node* right, const Position& position,
                     const ScopeChain& scopes)
    : ASTCall(placeholder, placeholder->context()->internName("="), {left, right}, position, scopes)
{
}

namespace {

// Variable attributes of a placeholder's local: typed by its first assignment.
constexpr unsigned placeholderLocal = 11;

} // namespace

// Each such placeholder makes a variable of its own, with the given slot and the unresolved type.
ASTStackDeclaration::ASTStackDeclaration(const Symbol* placeholder, Name name, int32_t slot,
                                         const Position& position, const ScopeChain& scopes)
    : ASTName(placeholder, name, {}, position, scopes),
      m_variable(new StackVariable(placeholder->context(), name.c_str(), placeholder->context()->unresolvedType(),
                                   slot, placeholderLocal))
{
}

// The variable is passed to the base as the held symbol, so heldName can report it, and kept again
// here with its own type.
ASTStackReference::ASTStackReference(const Symbol* placeholder, StackVariable* variable, bool valueWanted,
                                     const Position& position, const ScopeChain& scopes)
    : ASTSymbol(placeholder, variable, {}, position, scopes), m_variable(variable), m_valueWanted(valueWanted)
{
}

} // namespace Qz
