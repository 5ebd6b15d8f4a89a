// How each kind of placeholder resolves once the whole source is read. The
// patch has made the placeholder's scopes the assembler's current ones, and
// the placeholder's arguments are patched already (except where a
// placeholder looks at an argument before it is visited).
#include "compiler/NodeAssembler.h"
#include "compiler/NodePatch.h"
#include "compiler/SymbolQueries.h"
#include "core/Class.h"
#include "core/ASTNode.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "core/Symbol.h"
#include "core/Type.h"
#include "core/UnresolvedSymbol.h"
#include "core/Variable.h"
#include "exec/Exception.h"

namespace Qz {

namespace {

// The first symbol of kind T in the chain of the name in the scope's own table.
template <typename T>
T* firstInTable(const Symbol* scope, Name name)
{
    // Symbols of different kinds can share a name, so the chain is followed until one has the
    // wanted kind.
    for (Symbol* s = scope->findSymbol(name); s; s = s->nextOverload())
        if (auto* kind = dynamic_cast<T*>(s)) return kind;
    return nullptr;
}

// The first symbol of kind T that the name names from the scope.
template <typename T>
T* firstNamed(Symbol* scope, Name name)
{
    Symbol* found = scope->findSymbolByQualifiedName(name, true);
    // Starts from the first overload, so that the answer does not depend on which symbol of the
    // chain the lookup returned.
    for (Symbol* s = found ? found->firstOverload() : nullptr; s; s = s->nextOverload())
        if (auto* kind = dynamic_cast<T*>(s)) return kind;
    return nullptr;
}

std::string qualified(const Symbol* symbol) { return symbol ? symbol->fullyQualifiedName().str() : std::string(); }

// The type of the node, or the type it refers to.
const Type* valueType(const Node* node)
{
    // A missing node or a node without a type gives null, which the callers take as no type to
    // search.
    const Type* type = node ? node->type() : nullptr;
    if (const auto* reference = dynamic_cast<const ReferenceType*>(type)) return reference->dereferencedType();
    return type;
}

// The node's arguments as a list for the duration of a call.
class Arguments
{
  public:
    Arguments(NodeAssembler* assembler, Node* node) : m_assembler(assembler), list(assembler->newNodeListFromArgs(node))
    {
    }
    // Releasing the list in the destructor covers the case where the call that uses it throws.
    ~Arguments() { m_assembler->removeNodeList(list); }
    // A copy would release the same list a second time.
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

  private:
    NodeAssembler* m_assembler;

  public:
    NodeList list;
};

// The call of the name's best function over the node's arguments.
Node* resolveCall(NodePatch& patch, ASTNode* node, Name name)
{
    NodeAssembler* a = patch.assembler();
    // Candidates are gathered from all the placeholder's scopes before one is chosen; a match in
    // the first scope does not end the search.
    NodeAssembler::FunctionVector candidates;
    const MemberFunction* method = nullptr;
    Node* self = nullptr;
    const size_t argc = node->numArgs();
    for (Symbol* scope : node->scopes())
    {
        // A type's name used as a call means its constructors, which are the functions in the
        // type's own table under the type's own name.
        if (const Type* type = firstNamed<Type>(scope, name))
            if (Function* constructor = firstInTable<Function>(type, type->name()))
                for (Function* f = constructor->firstFunctionOverload(); f; f = f->nextFunctionOverload())
                    candidates.push_back(f);
        Function* named = firstNamed<Function>(scope, name);
        for (Function* f = named ? named->firstFunctionOverload() : nullptr; f; f = f->nextFunctionOverload())
        {
            const auto* member = dynamic_cast<const MemberFunction*>(f);
            // Within a method, a bare name may mean a method of the same class. The placeholder's
            // arguments lack the receiver while numArgs() counts it, so a call with 2 arguments
            // fits a member with 3. The first such member is kept, gets "this" as its receiver and
            // ends the walk through this scope's overloads.
            if (!method && patch.inMethod() && member && member->scope() == patch.function()->scope() &&
                size_t(member->numArgs()) == argc + 1)
            {
                self = a->dereferenceVariable("this");
                method = member;
                break;
            }
            candidates.push_back(f);
        }
    }
    Node* call = nullptr;
    {
        Arguments arguments(a, node);
        // A method of the same class goes before the gathered candidates, however well those fit.
        // If "this" could not be loaded, self is null and the candidates are used.
        if (method && self)
            call = a->callMethod(method, self, arguments.list);
        else if (!candidates.empty())
            call = a->callBestFunction(candidates, arguments.list);
    }
    if (!call)
    {
        a->freportError(node, "Unresolved function call to \"%s\"", name.c_str());
        throw UnresolvedFunctionException(nullptr);
    }
    return call;
}

} // namespace

Node* ASTCall::resolve(NodePatch& patch) { return resolveCall(patch, this, name()); }

Node* ASTCast::resolve(NodePatch& patch)
{
    NodeAssembler* a = patch.assembler();
    // The first scope that knows a type of the name decides. When the cast to that type fails the
    // loop stops and the error is reported, without trying a type of the same name from a later
    // scope.
    for (Symbol* scope : scopes())
        if (const Type* type = firstNamed<Type>(scope, name()))
        {
            if (Node* cast = a->cast(arg(0), type)) return cast;
            break;
        }
    a->freportError(this, "Cannot cast \"%s\" to \"%s\".", qualified(arg(0)->type()).c_str(), name().c_str());
    throw BadCastException(nullptr);
}

// Joins a call to the method reference that was left in the tree as its first argument. For
// x.f(y), arg(0) is the reference to f, whose own arg(0) is x, and arg(1) is y; the result is a
// call of f with receiver x and the argument list (y). With one argument the list is empty.
Node* ASTMemberCall::resolve(NodePatch& patch)
{
    NodeAssembler* a = patch.assembler();
    const auto* reference = numArgs() >= 1 && numArgs() <= 2 && name().str() == "()"
                                ? dynamic_cast<const ASTMemberReference*>(ASTNode::of(arg(0)))
                                : nullptr;
    if (reference)
    {
        Node* object = reference->arg(0);
        const Type* type = valueType(object);
        if (const MemberFunction* method = type ? firstInTable<MemberFunction>(type, reference->name()) : nullptr)
        {
            NodeList argument = numArgs() == 2 ? a->newNodeList(arg(1)) : a->emptyNodeList();
            // A null call is handed back as it is, and NodePatch::postOrderVisit reports it as
            // unresolvable.
            Node* call = a->callMethod(method, object, argument);
            a->removeNodeList(argument);
            return call;
        }
    }
    throw UnresolvedReferenceException(nullptr);
}

Node* ASTMemberReference::resolve(NodePatch& patch)
{
    NodeAssembler* a = patch.assembler();
    const Type* type = valueType(arg(0));
    if (type)
    {
        // Data members are tried before methods, since a data member can be referenced without
        // knowing how the result is used.
        if (const MemberVariable* member = firstInTable<MemberVariable>(type, name()))
            return a->referenceMemberVariable(member, arg(0));
        const ASTNode* parent = ASTNode::of(patch.parent);
        // A method name cannot be bound here, where the call's arguments are out of reach.
        // Returning the node itself leaves it for ASTMemberCall::resolve; under any other parent
        // the name is an error.
        if (firstInTable<MemberFunction>(type, name()) && dynamic_cast<const ASTMemberCall*>(parent)) return this;
    }
    a->freportError(this, "Unresolved member reference to \"%s\" in type \"%s\"", name().c_str(),
                    qualified(type).c_str());
    throw UnresolvedReferenceException(nullptr);
}

Node* ASTReference::resolve(NodePatch& patch)
{
    NodeAssembler* a = patch.assembler();
    const auto* method = dynamic_cast<const Function*>(a->nonAnonymousScope());
    // Implicit member access needs two things: the function being patched belongs to a class,
    // which becomes owner, and the nearest named scope is a function whose scope is a class too.
    const auto* owner = method ? dynamic_cast<const Class*>(patch.function()->scope()) : nullptr;
    if (owner && dynamic_cast<const Class*>(method->scope()))
    {
        Node* result = nullptr;
        // Members of the class take precedence over the variables that the scope search below
        // would find. A data member is reached through "this"; a method used as a value is bound
        // to "this" by a thunk.
        if (const MemberVariable* member = firstInTable<MemberVariable>(owner, name()))
        {
            if (Node* self = a->dereferenceVariable("this")) result = a->referenceMemberVariable(member, self);
        }
        else if (const MemberFunction* function = firstInTable<MemberFunction>(owner, name()))
        {
            if (Node* self = a->dereferenceVariable("this")) result = a->methodThunk(function, self);
        }
        // When "this" cannot be loaded there is no result, and the name may still be a variable.
        if (result) return result;
    }
    for (Symbol* scope : scopes())
        if (const Variable* variable = firstNamed<Variable>(scope, name())) return a->referenceVariable(variable);
    a->freportError(this, "Unresolved reference to \"%s\"", name().c_str());
    throw UnresolvedReferenceException(nullptr);
}

Node* ASTStackReference::resolve(NodePatch& patch)
{
    NodeAssembler* a = patch.assembler();
    // A variable whose type is still unknown stays a placeholder when its location is wanted. As
    // the left side of an assignment it is then recognised by ASTAssign::resolve, which takes the
    // variable's type from the right side.
    if (!valueWanted() && variable()->storageClass() == a->context()->unresolvedType()) return this;
    Node* result = valueWanted() ? a->dereferenceVariable(variable()) : a->referenceVariable(variable());
    if (!result)
    {
        a->freportError(this, "Unresolved stack dereference of \"%s\" (probably an internal error)",
                        qualified(variable()).c_str());
        throw UnresolvedFunctionException(nullptr);
    }
    return result;
}

// The argument has been patched by now, so it has the type that the load needs. A null result is
// reported by NodePatch::postOrderVisit.
Node* ASTDereference::resolve(NodePatch& patch) { return patch.assembler()->dereferenceLValue(arg(0)); }

namespace {

// The literal of the placeholder's elements, built again now that their
// types are known.
Node* resolveLiteral(NodePatch& patch, ASTNode* node, Node* (NodeAssembler::*build)(NodeList))
{
    NodeAssembler* a = patch.assembler();
    // One element of unknown type leaves the type of the whole literal open, so the placeholder
    // stays in the tree and the walk goes on.
    for (size_t i = 0; i < node->numArgs(); ++i)
        if (isUnresolvedType(node->arg(i)->type())) return node;
    // Built, and reported, at the literal's own place in the source.
    const Name source = a->sourceName();
    const int line = a->line();
    const int column = a->column();
    a->setSourceName(node->sourceFileName.c_str());
    a->setLine(node->linenum);
    a->setChar(node->charnum);
    Node* literal = nullptr;
    {
        Arguments elements(a, node);
        literal = (a->*build)(elements.list);
    }
    // The position is put back before the null test, so that a literal that could not be built
    // leaves the assembler where it was as well.
    a->setSourceName(source.c_str());
    a->setLine(line);
    a->setChar(column);
    if (!literal) throw UnresolvedFunctionException(nullptr);
    return literal;
}

} // namespace

Node* ASTTupleConstructor::resolve(NodePatch& patch) { return resolveLiteral(patch, this, &NodeAssembler::tupleNode); }

Node* ASTListConstructor::resolve(NodePatch& patch) { return resolveLiteral(patch, this, &NodeAssembler::listNode); }

Node* ASTIndexMember::resolve(NodePatch& patch)
{
    NodeAssembler* a = patch.assembler();
    NodeList indices = a->emptyNodeList();
    // arg(0) is the indexed object and the rest are indices: a placeholder with 3 arguments passes
    // 2 indices to the "[]" operator.
    for (size_t i = 1; i < numArgs(); ++i) indices.vector->push_back(arg(i));
    Node* node = a->memberOperator("[]", arg(0), indices);
    a->removeNodeList(indices);
    return node;
}

// Tries the cases from the most to the least specific. A left side of known type gets the right
// side cast to it; an implicitly typed local takes its type from the right side; what neither case
// returns for is resolved as a call of the placeholder's name with both sides as arguments.
Node* ASTAssign::resolve(NodePatch& patch)
{
    NodeAssembler* a = patch.assembler();
    Node* left = arg(0);
    Node* right = arg(1);
    const Type* unresolved = a->context()->unresolvedType();
    const auto* reference = dynamic_cast<const ReferenceType*>(left->type());
    // The left side is a location, so the type to convert to is the one behind its reference. It
    // stays null when the left side is no reference.
    const Type* target = reference ? reference->dereferencedType() : nullptr;
    if (left->type() != unresolved)
    {
        if (!target)
            a->freportError(this, "Failed to resolve assignment from \"%s\" to \"%s\".",
                            qualified(right->type()).c_str(), "?");
        else if (target != right->type())
        {
            // With a left side that refers to a float and an int on the right, the int is cast to
            // float and "=" is applied to the cast. Sides whose types already agree skip this and
            // go to the call at the end.
            if (Node* cast = a->cast(right, target))
            {
                Node* assignment = a->assignmentOperator("=", left, cast);
                if (!assignment) a->freportError(this, "cannot assign \"%s\".", qualified(cast->type()).c_str());
                // Returned even when null: the caller takes null as unresolvable and ends the
                // patch.
                return assignment;
            }
            a->freportError(this, "cannot cast \"%s\" to \"%s\" for assignment.", qualified(right->type()).c_str(),
                            qualified(target).c_str());
        }
    }
    else if (const auto* local = dynamic_cast<const ASTStackReference*>(ASTNode::of(left));
             local && local->variable()->implicitType())
    {
        StackVariable* variable = local->variable();
        // A reference on the right is looked through: a right side that refers to T makes the
        // variable a T, and the value assigned is loaded to match.
        variable->setStorageClass(valueType(right));
        Node* value = a->dereferenceLValue(right);
        // The left side is built anew from the variable, because the old placeholder node still
        // has the unresolved type.
        Node* assignment = a->assignmentOperator("=", a->referenceVariable(variable), value);
        if (!assignment)
            a->freportError(this, "cannot assign type \"%s\" to %s.", qualified(right->type()).c_str(),
                            variable->name().c_str());
        return assignment;
    }
    return resolveCall(patch, this, name());
}

Node* ASTForEach::resolve(NodePatch& patch)
{
    // childVisit sets the loop variable while the children are walked. Null means that none could
    // be made, and the null result is reported by the patch.
    if (!m_loopVariable) return nullptr;
    NodeAssembler* a = patch.assembler();
    // The control function takes the loop variable first, then the collection arg(0), then arg(2).
    // The node from childVisit stands in for arg(1), which may still be the untyped declaration.
    NodeList arguments = a->newNodeList(m_loopVariable);
    arguments.vector->push_back(arg(0));
    arguments.vector->push_back(arg(2));
    Node* loop = a->callControlFunction("__for_each", arguments);
    a->removeNodeList(arguments);
    return loop;
}

ASTAssign::ASTAssign(NodeAssembler& assembler, const Symbol* placeholder, Node* left, Node* right)
    : ASTAssign(placeholder, left, right, assembler.placeholderPosition(), assembler.scopeChain())
{
    // Recording takes the node itself, so it has to follow the delegated constructor.
    assembler.recordScope(this);
}

// A plain declaration has nothing to look up; returning itself keeps it in the tree.
Node* ASTDeclaration::resolve(NodePatch&) { return this; }

Node* ASTStackDeclaration::resolve(NodePatch& patch)
{
    // Each scope's own table is searched in the order of scopes(), and the first stack variable of
    // the name is taken. Finding none gives null, which the patch reports.
    for (const Symbol* scope : scopes())
        if (StackVariable* variable = firstInTable<StackVariable>(scope, name()))
            return patch.assembler()->referenceVariable(variable);
    return nullptr;
}

Node* ASTForEach::childVisit(NodePatch& patch, Node* child, size_t index)
{
    // Only the loop variable at index 1 needs work. The collection's type is read from arg(0) at
    // that moment, so it must be known before the loop variable's turn.
    if (index != 1) return child;
    NodeAssembler* assembler = patch.assembler();
    const Type* collection = arg(0)->type();
    if (!collection || !(collection->typeFlags() & Type::ContainerFlag2))
    {
        assembler->freportError(this, "The for_each statement requires a collection; Type %s is not a collection",
                                collection ? collection->fullyQualifiedName().c_str() : "");
        throw UnresolvedFunctionException(nullptr);
    }
    // Kept in the member for resolve(), because NodePatch::childVisit does not use the returned
    // node.
    m_loopVariable = child;
    const auto* declaration = dynamic_cast<const ASTStackDeclaration*>(ASTNode::of(child));
    // A loop variable declared without a type takes the collection's element type: over a
    // collection whose fieldType(0) is int it becomes an int. One that has a type already is used
    // as it is.
    if (declaration && child->type() == assembler->context()->unresolvedType())
    {
        const Type* element = collection->fieldType(0);
        // Clearing the member makes resolve() return null, so a collection without an element type
        // ends in an error.
        if (!element) return m_loopVariable = nullptr;
        // The typed variable keeps the name and the address of the declared one, so both denote
        // the same place in the frame.
        auto* variable = new StackVariable(assembler->context(), declaration->name().c_str(), element,
                                           declaration->variable()->address(), Variable::ImplicitType | 3);
        // Entered in the declaration's first scope, since placeholders resolve names through scope
        // tables.
        if (!declaration->scopes().empty()) declaration->scopes().front()->addSymbol(variable);
        m_loopVariable = assembler->referenceVariable(variable);
    }
    return m_loopVariable;
}

} // namespace Qz
