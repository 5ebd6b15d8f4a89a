// The node assembler's case statements: the hidden holder of the matched
// value, one pattern test per arm, and the scopes and state of each open case.
#include "compiler/NodeAssembler.h"

#include "compiler/SymbolQueries.h"
#include "core/Context.h"
#include "core/Type.h"
#include "core/Variable.h"
#include "exec/Node.h"

namespace Qz {

namespace {

constexpr const char* HolderName = "__case_result";

} // namespace

Node* NodeAssembler::beginCase(Node* value, const Function* function)
{
    // Taken before the two pushes below, because closeCase() assigns this scope back rather than
    // popping the scopes one at a time.
    ScopeState* enclosing = m_scope;
    pushAnonymousScope("__");
    // The matched type's tags are found by name while the arms are read.
    pushScope(const_cast<Type*>(value->type()), false);
    m_declarationGlobal = false;
    m_declarationType = nullptr;
    // The case is recorded before its holder is declared, since closeCase() reads the last entry
    // and the failure path below depends on it.
    m_cases.push_back({value->type(), {}, function, enclosing, nullptr});
    Node* declaration = declareInitializer(m_context->internName(HolderName), value);
    if (!declaration) closeCase();
    else m_cases.back().declaration = declaration;
    return declaration;
}

Node* NodeAssembler::caseValue()
{
    const Variable* holder = findTypeInScope<Variable>(m_context->internName(HolderName));
    if (!holder)
    {
        freportError("Cannot dereference variable of name \"%s\"", HolderName);
        return nullptr;
    }
    return dereferenceVariable(holder);
}

// A constructor pattern must pass the tag check before it is resolved against the held value; its
// tag is recorded only once that succeeds. A null result means the open case has been closed, so
// the caller must add no more arms to it.
Node* NodeAssembler::casePattern(Pattern* pattern)
{
    Node* node = nullptr;
    const Type* tag = pattern->constructorType;
    if (!tag || casePattern(tag))
    {
        Node* value = caseValue();
        node = value ? resolvePatterns(pattern, value) : nullptr;
        if (node && tag) m_cases.back().tags.push_back(tag);
        // Reached only after the tag check passed or was not needed. A failed check has already
        // closed the case, and closing again here would drop an enclosing one.
        if (!node && !m_cases.empty()) closeCase();
    }
    return node;
}

bool NodeAssembler::casePattern(const Type* tag)
{
    const Type* matched = m_cases.empty() ? nullptr : m_cases.back().type;
    // A tag belongs to the matched type when that type is the scope it was declared in.
    if (matched && tag->scope() == matched) return true;
    freportError("case pattern constructor \"%s\" does not match case expr type \"%s\"", qualifiedName(tag).c_str(),
                 qualifiedName(matched).c_str());
    if (!m_cases.empty()) closeCase();
    return false;
}

Node* NodeAssembler::casePatternStatement(Node* patternNode, NodeList statements)
{
    // The test becomes the first argument, ahead of the arm's own statements.
    if (patternNode) insertNodeAtFront(statements, patternNode);
    Node* arm = callBestFunction("__pattern_test", statements);
    removeNodeList(statements);
    // Nothing here pushes the arm's scope, so it must be open on entry.
    popScope();
    return arm;
}

Node* NodeAssembler::finishCase(Node* declaration, NodeList arms)
{
    insertNodeAtFront(arms, declaration);
    Node* test = callBestFunction("__case_test", arms);
    removeNodeList(arms);
    closeCase();
    return test;
}

void NodeAssembler::abandonCase(Node* declaration)
{
    // The declaration identifies the case. If a failed pattern has already closed it, the last
    // entry is an enclosing case or none, and must be left alone.
    if (!m_cases.empty() && m_cases.back().declaration == declaration) closeCase();
}

void NodeAssembler::closeCase()
{
    m_scope = m_cases.back().enclosing;
    m_cases.pop_back();
}

} // namespace Qz
