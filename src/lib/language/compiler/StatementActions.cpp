/*
 * Builds the nodes and symbols for statements and declarations as the parser recognizes them. The
 * functions take the scanner as an untyped pointer and reach through it the node assembler, which
 * holds the scope stack, the declaration types and the error state. A scope from openScope is
 * handed later to block or to a loop function, which closes it after building its node. Node lists
 * filled across several calls are released by the function that turns them into a node. Failure
 * shows as a null node, a null name or false, in most cases after a ParseError.
 */
#include "compiler/StatementActions.h"

#include "compiler/Parse.h"
#include "compiler/QzLangContext.h"
#include "compiler/Scanner.h"
#include "core/Alias.h"
#include "core/Class.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/Interface.h"
#include "core/Symbol.h"
#include "core/SymbolicConstant.h"
#include "core/Type.h"
#include "core/Variable.h"
#include "exec/BoolType.h"
#include "exec/Node.h"
#include "exec/StructuralFunctions.h"
#include "types/NumberTypes.h"
#include "types/VoidType.h"

#include <string>

namespace Qz::StatementActions {

namespace {

// The pointer must be a Scanner that init has already bound to an assembler, because the result is
// dereferenced at once.
NodeAssembler& assembler(void* scanner) { return *static_cast<Scanner*>(scanner)->assembler(); }
QzLangContext& context(void* scanner) { return *static_cast<QzLangContext*>(assembler(scanner).context()); }

// A null symbol gives empty text, so error messages can be formatted even when a node has no type.
std::string qualified(const Symbol* symbol) { return symbol ? symbol->fullyQualifiedName().str() : std::string(); }

// Types are compared by address: a type that could merely be converted does not count, and neither
// does a null node.
bool hasType(const Node* node, const Type* type) { return node && node->type() == type; }

// A call of the named control function over the nodes; its failure reported
// with the message that fits.
Node* control(void* scanner, const char* function, std::initializer_list<Node*> args, const char* malformed,
              const char* wrongType, bool typeRight)
{
    // The call is tried whatever typeRight says; the flag only picks the message if it fails. The
    // list is released before the result is tested, so success and failure both give it back.
    NodeAssembler& a = assembler(scanner);
    NodeList list = a.emptyNodeList();
    for (Node* arg : args) list.vector->push_back(arg);
    Node* call = a.callControlFunction(function, list);
    a.removeNodeList(list);
    if (!call) ParseError(scanner, "%s", typeRight ? malformed : wrongType);
    return call;
}

// A symbol of kind T of that name declared in the current scope itself.
template <typename T>
T* declaredHere(NodeAssembler& a, Name name)
{
    // The search may return a symbol that belongs to another scope; comparing scopes drops it, so
    // only a clash within the current scope counts.
    T* found = a.findTypeInScope<T>(name);
    return found && found->scope() == a.scope() ? found : nullptr;
}

} // namespace

void statementUnit(void* scanner, NodeList statements)
{
    NodeAssembler& a = assembler(scanner);
    // After an error the statements may be incomplete: nothing is built of
    // them, and setting no root fails the compilation.
    if (a.errorReported())
    {
        a.removeNodeList(statements);
        a.setProcessRoot(nullptr);
        return;
    }
    // endStackFrame reads the statements, so the list may be released only afterwards.
    Node* root = a.endStackFrame(statements);
    a.removeNodeList(statements);
    a.setProcessRoot(root);
}

bool appendStatement(void* scanner, NodeList list, Node* statement)
{
    QzLangContext& c = context(scanner);
    if (list.size() > 0)
    {
        // Only the last entry is looked at. A return nested in an if statement is not noticed,
        // because the entry's symbol is then that of the if call.
        const Symbol* last = list[list.size() - 1] ? list[list.size() - 1]->symbol : nullptr;
        if (last && (last == c.returnValueFunction || last == c.returnVoidFunction))
        {
            ParseError(scanner, "Statement unreachable.");
            return false;
        }
    }
    // No-ops and null statements are accepted but not stored, so the last entry stays the last
    // real statement. The check above comes first, so even a no-op after a return is reported.
    if (statement && statement->symbol != c.noOpFunction) list.vector->push_back(statement);
    return true;
}

Node* nothing(void* scanner) { return assembler(scanner).noOpCall(); }

Symbol* openScope(void* scanner)
{
    NodeAssembler& a = assembler(scanner);
    // The new scope becomes the current one; the caller keeps the returned symbol as the handle
    // for closeScope.
    a.pushAnonymousScope("__");
    return a.scope();
}

void closeScope(void* scanner, Symbol* scope)
{
    NodeAssembler& a = assembler(scanner);
    // Finds the scope's entry before popping anything: if the scope is null or no longer on the
    // stack, the stack is left as it is.
    const ScopeState* entry = a.scopeState();
    while (entry && entry->symbol != scope)
        entry = entry->parent;
    if (!entry || !scope) return;
    // Scopes still open inside the given one are popped with it. With root, A and B on the stack,
    // closing A pops B, then A, and stops at root. An entry without a parent is never popped.
    while (a.scopeState() != entry->parent && a.scopeState()->parent)
        a.popScope();
}

Node* block(void* scanner, Symbol* scope, NodeList statements)
{
    NodeAssembler& a = assembler(scanner);
    Node* node = nullptr;
    // Two or more statements are wrapped in a call, a single one stands for the block itself, and
    // an empty block becomes a no-op.
    if (statements.size() > 1)
        node = a.callBestOverloadedFunction(context(scanner).statementListFunction, statements);
    else if (statements.size() == 1)
        node = statements[0];
    else
        node = assembler(scanner).noOpCall();
    // The scope closes after the node is built and also when building failed, so an error does not
    // leave it open for the code that follows.
    closeScope(scanner, scope);
    a.removeNodeList(statements);
    if (!node) ParseError(scanner, "Internal parsing error in compound_statement");
    return node;
}

Node* ifStatement(void* scanner, Node* test, Node* then, Node* otherwise)
{
    // The test's type is not checked here; typeRight is passed as true, so the null message is
    // never used.
    if (!otherwise) return control(scanner, "__if", {test, then}, "Malformed if statement.", nullptr, true);
    return control(scanner, "__if", {test, then, otherwise}, "Malformed if/else statement.", nullptr, true);
}

Node* whileStatement(void* scanner, Node* test, Node* body)
{
    // hasType is false for a null test, so a test that failed to build gets the message about the
    // boolean expression if the call fails.
    return control(scanner, "__while", {test, body}, "Malformed while statement.",
                   "The while statement requires a boolean test expression.", hasType(test, context(scanner).boolType));
}

Node* doWhileStatement(void* scanner, Node* body, Node* test)
{
    // The body comes first here, in source order, unlike the arguments of __while.
    return control(scanner, "__do_while", {body, test}, "Malformed do...while statement.",
                   "The do...while statement requires a boolean test expression.",
                   hasType(test, context(scanner).boolType));
}

Node* repeatStatement(void* scanner, Node* count, Node* body)
{
    return control(scanner, "__repeat", {count, body}, "Malformed repeat statement.",
                   "The repeat statement requires an int count expression.", hasType(count, context(scanner).intType));
}

Node* forStatement(void* scanner, Symbol* scope, Node* init, Node* test, Node* step, Node* body)
{
    // The loop is built while its scope is still open; closeScope then runs whether or not that
    // succeeded.
    Node* loop = control(scanner, "__for", {init, test, step, body}, "Malformed for statement.",
                         "The for statement requires a boolean test expression.",
                         hasType(test, context(scanner).boolType));
    closeScope(scanner, scope);
    return loop;
}

Node* always(void* scanner)
{
    QzLangContext& c = context(scanner);
    // The node has exactly boolType, so it passes the type check of forStatement when used as its
    // test. The cast relies on constant() giving a DataNode for bool.
    auto* node = static_cast<DataNode*>(assembler(scanner).constant(c.boolType));
    node->data._bool = true;
    return node;
}

Node* forEachVariable(void* scanner, Name name, Node* collection)
{
    NodeAssembler& a = assembler(scanner);
    const Type* type = collection->type();
    // This comes before the container check because an unresolved type may not carry the container
    // flag yet; the variable becomes a placeholder instead of an error.
    if (type && (type->typeFlags() & Type::UnresolvedFlag)) return a.unresolvableStackDeclaration(name);
    if (!type || !(type->typeFlags() & Type::ContainerFlag2))
    {
        ParseError(scanner, "The for_each statement requires a collection; Type %s is not a collection",
                   qualified(type).c_str());
        return nullptr;
    }
    // The loop variable takes the collection's element type, read as field type 0.
    const Type* element = type->fieldType(0);
    if (!element) return nullptr;
    // declareInitializer is given no type, so the element type has to be set just before it.
    a.declarationType(element, false);
    Node* declaration = a.declareInitializer(name, nullptr);
    if (!declaration)
        ParseError(scanner, "Unable to intialize %s of type %s", name.c_str(), qualified(element).c_str());
    return declaration;
}

Node* forEachStatement(void* scanner, Symbol* scope, Node* declaration, Node* collection, Node* body)
{
    // Without a body no loop is attempted, but the scope is still closed and the error reported.
    Node* loop = body ? assembler(scanner).foreachStatement(declaration, collection, body) : nullptr;
    closeScope(scanner, scope);
    if (!loop) ParseError(scanner, "unable to generate for_each statement");
    return loop;
}

NodeList forIndexHeader(void* scanner, NameList names, Node* array, bool& failed)
{
    NodeAssembler& a = assembler(scanner);
    const Type* type = array->type();
    const uint16_t flags = type ? type->typeFlags() : 0;
    // Set at the start and cleared only at the very end, so each early return counts as a failure.
    failed = true;
    NodeList header = a.emptyNodeList();
    // A missing type has flags 0 and is refused here, while an unresolved type passes because it
    // may still turn out to be an array.
    if (!(flags & (Type::ContainerFlag2 | Type::UnresolvedFlag)))
    {
        ParseError(scanner, "The for_index statement requires an array; Type %s is not a array",
                   qualified(type).c_str());
        a.removeNameList(names);
        return header;
    }
    a.declarationType(context(scanner).intType, false);
    // One int variable is declared for each name, in source order.
    for (size_t i = 0; i < names.size(); ++i)
    {
        Node* declaration = a.declareInitializer(names[i], nullptr);
        if (!declaration)
        {
            ParseError(scanner, "Unable to intialize %s of type int", names[i].c_str());
            a.removeNodeList(header);
            a.removeNameList(names);
            return header;
        }
        header.vector->push_back(declaration);
    }
    // The array follows the index variables, and forIndexStatement appends the body: names i and j
    // over array a give i, j, a, body.
    header.vector->push_back(array);
    a.removeNameList(names);
    failed = false;
    return header;
}

Node* forIndexStatement(void* scanner, Symbol* scope, NodeList header, Node* body)
{
    NodeAssembler& a = assembler(scanner);
    // The body must be the last argument, so nothing may be added to the header between
    // forIndexHeader and this call.
    header.vector->push_back(body);
    Node* loop = a.callControlFunction("__for_index", header);
    a.removeNodeList(header);
    closeScope(scanner, scope);
    if (!loop) ParseError(scanner, "unable to generate for_index statement");
    return loop;
}

Node* jump(void* scanner, const char* function)
{
    NodeAssembler& a = assembler(scanner);
    NodeList none = a.emptyNodeList();
    // The control function takes no arguments; a null result is returned without a message, so
    // reporting it is left to the caller.
    Node* node = a.callControlFunction(function, none);
    a.removeNodeList(none);
    return node;
}

Type* declarationType(void* scanner, Type* type)
{
    // void is refused before the push, so a null result means that no type was pushed and none has
    // to be popped.
    if (type == context(scanner).voidType)
    {
        ParseError(scanner, "Type void makes no sense in this context.");
        return nullptr;
    }
    assembler(scanner).pushType(type);
    return type;
}

void beginDeclaration(void* scanner, Type* type, bool global) { assembler(scanner).declarationType(type, global); }

Node* declaration(void* scanner, NodeList initializers, bool typed)
{
    NodeAssembler& a = assembler(scanner);
    // Undoes the push made by declarationType. typed must be true only if that push took place, or
    // an enclosing declaration's type would be popped.
    if (typed) a.popType();
    // The list can be empty after a successful declaration, since members add no node to it; the
    // result is then a no-op.
    Node* node = initializers.size() > 0
                     ? a.callBestOverloadedFunction(context(scanner).patternBlockFunction, initializers)
                     : assembler(scanner).noOpCall();
    a.removeNodeList(initializers);
    return node;
}

bool initializer(void* scanner, NodeList list, Name name, Node* value)
{
    NodeAssembler& a = assembler(scanner);
    Node* node = a.declareInitializer(name, value);
    if (node)
    {
        list.vector->push_back(node);
        return true;
    }
    // Member declarations make no statement.
    return !value && (a.classScope() || a.interfaceScope());
}

Name initializerSymbol(void* scanner, Symbol* symbol)
{
    NodeAssembler& a = assembler(scanner);
    // Only the current scope is checked, so an inner scope may reuse a name from an outer one. A
    // null name tells the caller that the declaration was refused.
    if (Function* function = declaredHere<Function>(a, symbol->name()))
    {
        ParseError(scanner, "Declaration of \"%s\" shadows function of the same name.", qualified(function).c_str());
        return Name();
    }
    if (Variable* variable = declaredHere<Variable>(a, symbol->name()))
    {
        ParseError(scanner, "Declaration of \"%s\" shadows existing declaration.", qualified(variable).c_str());
        return Name();
    }
    return symbol->name();
}

Node* memberVariable(void* scanner, Node* object, Symbol* member)
{
    NodeAssembler& a = assembler(scanner);
    // The prefix is reset before any check, so it does not carry over to later names when the
    // reference fails.
    a.prefixScope(nullptr);
    const auto* variable = dynamic_cast<const MemberVariable*>(member);
    Node* node = object && variable ? a.referenceMemberVariable(variable, object) : nullptr;
    if (!node)
        ParseError(scanner, "Unable to reference member variable %s of type %s", qualified(member).c_str(),
                   qualified(object ? object->type() : nullptr).c_str());
    return node;
}

Node* suffixedConstant(void* scanner, Node* constant, Name suffix)
{
    return constant ? assembler(scanner).suffix(constant, suffix) : nullptr;
}

bool alias(void* scanner, Name name, Symbol* target)
{
    NodeAssembler& a = assembler(scanner);
    if (Symbol* into = a.scope()) into->addSymbol(new Alias(a.context(), name.c_str(), target));
    return true;
}

bool selfDefinition(void* scanner, Symbol* name, Symbol* target)
{
    // The same symbol on both sides is harmless and only draws a warning; two different symbols
    // are an error.
    if (name == target)
    {
        ParseWarning(scanner, "So you're defining %s to be itself?", qualified(name).c_str());
        return true;
    }
    ParseError(scanner, "Defining %s to be %s is a bad idea.", qualified(name).c_str(), qualified(target).c_str());
    return false;
}

bool constantDefinition(void* scanner, Name name, Node* value, bool negated)
{
    NodeAssembler& a = assembler(scanner);
    // Negation comes before the constant check, so its result must itself be a constant node: for
    // -3 the value is 3 with negated true, and the check sees the negated node.
    if (negated && value) value = a.unaryOperator("-", value);
    if (!NodeAssembler::isConstant(value))
    {
        ParseError(scanner, "you can't define %s like that", name.c_str());
        return false;
    }
    // The value is known to be a constant here, which is why the error below can read its symbol.
    SymbolicConstant* constant = a.newSymbolicConstant(name, value);
    if (!constant)
    {
        ParseError(scanner, "defining %s of type %s", name.c_str(), qualified(value->symbol).c_str());
        return false;
    }
    if (Symbol* into = a.scope()) into->addSymbol(constant);
    return true;
}

} // namespace Qz::StatementActions
