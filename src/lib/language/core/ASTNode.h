#ifndef QZ_CORE_ASTNODE_H
#define QZ_CORE_ASTNODE_H

#include "core/Name.h"
#include "exec/Collector.h"
#include "exec/Node.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Qz {

class NodeAssembler;
class NodePatch;
class StackVariable;
class Symbol;
struct ScopeState;

// A placeholder node: a use the compiler could not resolve when it read it.
// It keeps the source position and the scopes (innermost first) that were
// current there, so that the patcher can resolve it once the function is
// complete; its symbol is one of the context's placeholder symbols and its
// node function raises the unresolved error, naming the position, should it
// ever run unpatched.
class ASTNode : public AnnotatedNode
{
  public:
    using ScopeChain = std::vector<Symbol*, GCAllocator<Symbol*>>;

    // The source position of a placeholder.
    struct Position
    {
        unsigned short line = 0;
        unsigned short column = 0;
        Name file;
    };

    ASTNode(const Symbol* placeholder, const std::vector<Node*>& args, const Position& position,
            const ScopeChain& scopes);

    // Before the arguments are patched: the node to go on with, the node itself here.
    virtual Node* preResolve(NodePatch& patch);
    // After the arguments are patched: the node to take the placeholder's
    // place (the placeholder itself when it stays), or null when it cannot
    // be resolved; null here.
    virtual Node* resolve(NodePatch& patch);
    // Before argument `index` is visited: the node to visit, the child itself here.
    virtual Node* childVisit(NodePatch& patch, Node* child, size_t index);

    const ScopeChain& scopes() const { return m_scopes; }
    // The compiler's scope stack entry where the placeholder was built; null
    // for a placeholder built from a scope chain alone.
    const ScopeState* scopeState() const { return m_scopeState; }
    void setScopeState(const ScopeState* state) { m_scopeState = state; }

    // The node as a placeholder node, or null: every node whose symbol is a
    // placeholder is one, except a constructor placeholder's data node.
    static const ASTNode* of(const Node* node);
    // What the placeholder is about: the name it resolves, or the fully
    // qualified name of the symbol it holds; empty for neither.
    static std::string heldName(const ASTNode* placeholder);
    // Where a placeholder's failure started: the innermost placeholder about
    // a name among its arguments (a call over an unknown call's result waits
    // for that one), else the placeholder itself.
    static const ASTNode* unresolvedCause(const ASTNode* placeholder);

  private:
    ScopeChain m_scopes;
    const ScopeState* m_scopeState = nullptr;
};

// A placeholder that resolves a name.
class ASTName : public ASTNode
{
  public:
    ASTName(const Symbol* placeholder, Name name, const std::vector<Node*>& args, const Position& position,
            const ScopeChain& scopes)
        : ASTNode(placeholder, args, position, scopes), m_name(name)
    {
    }

    Name name() const { return m_name; }

  private:
    Name m_name;
};

// A call of a function not known yet; its arguments are the call's.
class ASTCall : public ASTName
{
  public:
    using ASTName::ASTName;
    // The best of the functions (and the constructors of the types) the
    // name names in the placeholder's scopes; inside a method, a method of
    // its class taking one argument more is called on "this".
    Node* resolve(NodePatch& patch) override;
};

// A conversion of argument 0 to the type the name names.
class ASTCast : public ASTCall
{
  public:
    using ASTCall::ASTCall;
    Node* resolve(NodePatch& patch) override;
};

// A call through a member access: argument 0 the member reference, argument 1 (optional) the argument.
class ASTMemberCall : public ASTCall
{
  public:
    using ASTCall::ASTCall;
    Node* resolve(NodePatch& patch) override;
};

// "=" between argument 0 (the left side) and argument 1 (the right side).
class ASTAssign : public ASTCall
{
  public:
    ASTAssign(const Symbol* placeholder, Node* left, Node* right, const Position& position,
              const ScopeChain& scopes);
    // At the assembler's current source position and scopes.
    ASTAssign(NodeAssembler& assembler, const Symbol* placeholder, Node* left, Node* right);
    // Converts the right side to the left side's type; a local typed by its
    // first assignment takes the right side's type.
    Node* resolve(NodePatch& patch) override;
};

// The member of argument 0 that the name names.
class ASTMemberReference : public ASTName
{
  public:
    using ASTName::ASTName;
    Node* resolve(NodePatch& patch) override;
};

// A reference to a name not known yet.
class ASTReference : public ASTName
{
  public:
    using ASTName::ASTName;
    Node* resolve(NodePatch& patch) override;
};

// A declaration the compiler does not build; it resolves to itself.
class ASTDeclaration : public ASTName
{
  public:
    using ASTName::ASTName;
    Node* resolve(NodePatch& patch) override;
};

// A use of a local declared later: the variable made for it has the
// unresolved type and its own slot, and belongs to no scope.
class ASTStackDeclaration : public ASTName
{
  public:
    ASTStackDeclaration(const Symbol* placeholder, Name name, int32_t slot, const Position& position,
                        const ScopeChain& scopes);

    StackVariable* variable() const { return m_variable; }
    Node* resolve(NodePatch& patch) override;

  private:
    StackVariable* m_variable;
};

// A placeholder about a known symbol.
class ASTSymbol : public ASTNode
{
  public:
    ASTSymbol(const Symbol* placeholder, const Symbol* held, const std::vector<Node*>& args,
              const Position& position, const ScopeChain& scopes)
        : ASTNode(placeholder, args, position, scopes), m_held(held)
    {
    }

    const Symbol* held() const { return m_held; }

  private:
    const Symbol* m_held;
};

// A reference to a local whose type is not known yet, or its value when wanted.
class ASTStackReference : public ASTSymbol
{
  public:
    ASTStackReference(const Symbol* placeholder, StackVariable* variable, bool valueWanted, const Position& position,
                      const ScopeChain& scopes);

    StackVariable* variable() const { return m_variable; }
    bool valueWanted() const { return m_valueWanted; }
    // Itself while the local's type is still unknown.
    Node* resolve(NodePatch& patch) override;

  private:
    StackVariable* m_variable;
    bool m_valueWanted;
};

// The value read through the reference argument 0.
class ASTDereference : public ASTNode
{
  public:
    using ASTNode::ASTNode;
    Node* resolve(NodePatch& patch) override;
};

// A list expression of the element arguments.
class ASTListConstructor : public ASTNode
{
  public:
    using ASTNode::ASTNode;    // Itself while an element's type is still unknown.
    Node* resolve(NodePatch& patch) override;
};

// A tuple expression of the element arguments.
class ASTTupleConstructor : public ASTNode
{
  public:
    using ASTNode::ASTNode;    // Itself while an element's type is still unknown.
    Node* resolve(NodePatch& patch) override;
};

// Argument 0 indexed by arguments 1, 2, ...
class ASTIndexMember : public ASTNode
{
  public:
    using ASTNode::ASTNode;
    Node* resolve(NodePatch& patch) override;
};

// A for-each statement: the collection, the loop variable and the body.
class ASTForEach : public ASTNode
{
  public:
    using ASTNode::ASTNode;

    // The loop variable once it has been visited; null before.
    Node* loopVariable() const { return m_loopVariable; }
    // Declares an untyped loop variable with the collection's element type.
    Node* childVisit(NodePatch& patch, Node* child, size_t index) override;
    Node* resolve(NodePatch& patch) override;

  private:
    Node* m_loopVariable = nullptr;
};

} // namespace Qz

#endif
