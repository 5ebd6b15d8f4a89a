/*
 * Walks a function body and swaps each placeholder node for the node it resolves to. A placeholder
 * gets its turn before its children (preResolve), for its children (childVisit) and after them
 * (resolve), and each turn first makes the placeholder's own scopes current in the assembler.
 * Swapping a node puts its parent in m_changed; when the walk leaves an ordinary node that is in
 * the set, the node picks its node function again and passes the mark to its own parent.
 */
#include "compiler/NodePatch.h"

#include "compiler/NodeAssembler.h"
#include "core/ASTNode.h"
#include "core/Function.h"
#include "core/Type.h"
#include "exec/Exception.h"
#include "exec/Node.h"

namespace Qz {

namespace {

// The placeholder the node is, or null.
ASTNode* placeholderOf(Node* node) { return const_cast<ASTNode*>(ASTNode::of(node)); }

} // namespace

NodePatch::NodePatch(NodeAssembler* assembler, Function* function)
    : NodeVisitor(function->body()), m_assembler(assembler), m_function(function),
      m_inMethod(dynamic_cast<MemberFunction*>(function) != nullptr)
{
}

void NodePatch::patch()
{
    m_assembler->setAllowUnresolved(false);
    traverse();
    m_assembler->setAllowUnresolved(true);
}

void NodePatch::preOrderVisit(Node* node, size_t)
{
    ASTNode* placeholder = placeholderOf(node);
    if (!placeholder) return;
    m_assembler->enterScopesOf(placeholder);
    placeholder->preResolve(*this);
}

void NodePatch::childVisit(Node* parent, Node* child, size_t index)
{
    ASTNode* placeholder = placeholderOf(parent);
    if (!placeholder) return;
    m_assembler->enterScopesOf(placeholder);
    placeholder->childVisit(*this, child, index);
}

void NodePatch::chooseAgain(Node* node)
{
    // Erasing doubles as the test: a node that is not in the set had nothing replaced below it and
    // keeps its func.
    if (!m_changed.erase(node)) return;
    if (const auto* function = dynamic_cast<const Function*>(node->symbol); function && function->perNodeFunc())
        node->func = function->func(node);
    // The mark moves up even when this node kept its func, so that an ancestor which selects per
    // node still gets its turn.
    if (parent) m_changed.insert(parent);
}

void NodePatch::postOrderVisit(Node* node, size_t)
{
    ASTNode* placeholder = placeholderOf(node);
    if (!placeholder)
    {
        chooseAgain(node);
        return;
    }
    m_assembler->enterScopesOf(placeholder);
    Node* result = placeholder->resolve(*this);
    if (!result)
    {
        m_assembler->freportError(node, "Unresolvable expression in function \"%s\"",
                                  m_function->fullyQualifiedName().c_str());
        throw UnresolvedFunctionException(nullptr);
    }
    // A placeholder may answer with itself, as ASTMemberReference does for a method name under an
    // ASTMemberCall. It then stays in the tree for its parent's resolve to read.
    if (result == node) return;
    if (parent)
    {
        // The result may have taken over the placeholder's arguments, so argv is cut before the
        // node is deleted.
        node->argv = nullptr;
        node->deleteSelf();
        parent->setArg(result, childIndex);
        m_changed.insert(parent);
        return;
    }
    const Type* returnType = m_function->returnType();
    // Without a parent the placeholder was the whole body. Its result must then have exactly the
    // return type, compared by pointer, unless the function has no return type; no cast is tried
    // here.
    Node* body = !returnType || result->type() == returnType ? result : nullptr;
    if (!body)
    {
        m_assembler->freportError(result, "Cannot cast from type \"%s\" to type \"%s\"",
                                  result->type() ? result->type()->fullyQualifiedName().c_str() : "",
                                  returnType->fullyQualifiedName().c_str());
        throw BadCastException(nullptr);
    }
    node->argv = nullptr;
    node->deleteSelf();
    m_function->setBody(body);
    // The old root has just been deleted, so the visitor must continue from the new body.
    root = body;
}

} // namespace Qz
