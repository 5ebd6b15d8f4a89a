#ifndef QZ_COMPILER_NODEASSEMBLER_H
#define QZ_COMPILER_NODEASSEMBLER_H

#include "compiler/ScopeState.h"
#include "core/ASTNode.h"
#include "core/Name.h"
#include "exec/Collector.h"
#include "exec/Value.h"

#include <cstdarg>
#include <cstdint>
#include <map>
#include <vector>

namespace Qz {

class Class;
class Context;
class FreeVariable;
class Function;
class GlobalVariable;
class Interface;
class MemberVariable;
class MemberFunction;
class Module;
class Namespace;
class Node;
class Object;
class Process;
class Symbol;
class StackVariable;
class SymbolicConstant;
class Thread;
class Type;
class TypePattern;
class TypeVariable;
class Variable;
class VariantTagType;
class VariantType;

// Builds the evaluation trees of one compilation: the parser, the archive
// reader and the specialiser drive it. It keeps the scope stack that names
// are looked up in, the lists under construction, the source position that
// reports carry and the error flag that fails the compilation at its end.
class NodeAssembler
{
  public:
    using ScopeState = Qz::ScopeState;

    // A view of one of the assembler's shared vectors: the elements start,
    // start + stride, ... up to the vector's end. Lists under construction lie
    // one after the other at the end of the vector.
    template <typename T>
    struct List
    {
        using Vector = std::vector<T, GCAllocator<T>>;

        Vector* vector = nullptr;
        uint64_t start = 0;
        int32_t stride = 1;

        size_t size() const
        {
            if (!vector || stride <= 0 || vector->size() <= start) return 0;
            return (vector->size() - start) / size_t(stride);
        }
        T& operator[](size_t i) const { return (*vector)[start + i * size_t(stride)]; }
    };
    using NodeList = List<Node*>;
    using SymbolList = List<Symbol*>;
    using NameList = List<Name>;

    NodeAssembler(Context* context, Process* process, Thread* thread);
    ~NodeAssembler();
    NodeAssembler(const NodeAssembler&) = delete;
    NodeAssembler& operator=(const NodeAssembler&) = delete;

    Context* context() const { return m_context; }
    Process* process() const { return m_process; }
    Thread* thread() const { return m_thread; }

    // Scopes.
    void pushScope(Symbol* symbol, bool declaration);
    // Drops the transparent entries on top and then one more; never the root.
    void popScope();
    void popScopeToRoot();
    void setScope(const ScopeState* state);
    ScopeState* scopeState() const { return m_scope; }
    // The innermost scope that takes declarations, or null.
    Symbol* scope() const;
    // The innermost declaration scope that is not a namespace, or null.
    Symbol* nonAnonymousScope() const;
    // Pushes the module of that name in the current scope, made when missing.
    void pushModuleScope(Name name);
    // Documentation waiting for the name (else for the next symbol declared),
    // taken out of its map; null when none.
    Object* retrieveDocumentation(Name name);
    // The scope a qualified name is being read in ("a." before "b"), or null.
    Symbol* prefixScope() const { return m_prefixScope; }
    void setPrefixScope(Symbol* scope) { m_prefixScope = scope; }

    // Expressions deeper than this are refused: evaluating one would
    // recurse past the native stack.
    static constexpr uint32_t NestingLimit = 2000;
    // Records how deeply the expression node nests; false (reported) beyond the limit.
    bool withinNestingLimit(const Node* node);

    // The dimensions of the array type being read.
    std::vector<uint64_t>& arrayDimensions() { return m_arrayDimensions; }

    // The type stack of declarations being read.
    void pushType(const Type* type);
    const Type* popType();
    const Type* topType() const;

    // Lists.
    NodeList newNodeList(Node* node);
    // Nodes gathered for a list. Collected storage: a node just made may be
    // referenced from nowhere else until the list holds it.
    using NodeVector = std::vector<Node*, GCAllocator<Node*>>;
    NodeList newNodeList(const NodeVector& nodes);
    NodeList emptyNodeList();
    NodeList newNodeListFromArgs(Node* node);
    void insertNodeAtFront(NodeList list, Node* node);
    void removeNodeList(NodeList list);
    // The list's nodes, copied out.
    static std::vector<Node*> nodesOf(NodeList list);
    bool containsNoOps(NodeList list) const;
    SymbolList newSymbolList(Symbol* symbol);
    SymbolList emptySymbolList();
    void insertSymbolAtFront(SymbolList list, Symbol* symbol);
    void removeSymbolList(SymbolList list);
    NameList newNameList(Name name);
    NameList emptyNameList();
    void removeNameList(NameList list);

    // Nodes.
    Node* newNode(const Function* function, int argc);
    Node* constant(const Type* type);
    Node* constant(const SymbolicConstant* symbolicConstant);

    // Settings: calls of pure functions on constants are computed while
    // compiling; names not known yet become placeholders resolved later.
    bool reduceConstants() const { return m_reduceConstants; }
    void setReduceConstants(bool on) { m_reduceConstants = on; }
    bool allowUnresolved() const { return m_allowUnresolved; }
    void setAllowUnresolved(bool on) { m_allowUnresolved = on; }

    // Calls and overload choice (NodeAssemblerCalls.cpp). Node results are
    // null on failure, after a report unless said otherwise.
    using FunctionVector = std::vector<const Function*>;
    // The functions of the name in the prefix scope, else in every scope
    // from the innermost out; false for none.
    bool findTypesInScope(Name name, FunctionVector& out) const;
    // The first T of the name: in the prefix scope, else in the innermost
    // scope holding one. Instantiated for Function, Variable and TypeVariable.
    template <typename T>
    T* findTypeInScope(Name name) const;
    // The call of the best-fitting candidate, or a placeholder.
    Node* callBestFunction(const FunctionVector& candidates, NodeList args);
    // Null without a report when nothing of that name is visible.
    Node* callBestFunction(const char* name, NodeList args);
    Node* callBestOverloadedFunction(const Function* function, NodeList args);
    // The overload whose argument types are the arguments' own, without casts.
    Node* callExactOverloadedFunction(const Function* function, NodeList args);
    Node* callFunction(const Function* function, NodeList args);
    // Dispatched on the object (the first argument) at run time.
    Node* callMethod(const Function* function, NodeList args);
    Node* callMethod(const Function* function, Node* object, NodeList args);
    // A function, constructor or conversion named by the symbol, or a call
    // through a variable holding a function.
    Node* call(const Symbol* symbol, NodeList args, bool dynamicDispatch);
    // A call through an expression's value.
    Node* call(Node* function, NodeList args, bool dynamicDispatch);
    // The function as a value; `single` keeps an overloaded function's own overload.
    Node* functionConstant(const Function* function, bool single);
    // The method as a function value with the object bound.
    Node* methodThunk(const MemberFunction* method, Node* object);
    // The function value with the given arguments bound and the argument
    // placeholders left open.
    Node* dynamicPartialEvalOrApply(Node* function, NodeList args, bool unused, bool dynamicDispatch);
    // "No match found for function ..." and every candidate, without setting
    // the error flag.
    void showOptions(const FunctionVector& candidates, NodeList args);
    void showArgs(NodeList args);
    // Placeholders, resolved once the whole input is read.
    Node* unresolvableCall(Name name, NodeList args, const Symbol* placeholder);
    Node* unresolvableMemberCall(Name name, NodeList args);
    Node* unresolvableConstructor(const Type* type, NodeList args);
    Node* unresolvableReference(Name name);
    // The member of the object that the name names, once the object's type is known.
    Node* unresolvableMemberReference(Name name, Node* object);
    // Records the innermost function as holding placeholders, once.
    void markCurrentFunctionUnresolved();
    using FunctionList = std::vector<Function*, GCAllocator<Function*>>;
    const FunctionList& unresolvedFunctions() const { return m_unresolvedFunctions; }

    // Casts, operators, member access and reduction (NodeAssemblerOperators.cpp,
    // NodeAssemblerReduction.cpp).
    // The node converted to the type, or null when no conversion exists
    // (no report); NilArgumentException for a null node.
    Node* cast(Node* node, const Type* type);
    Node* unresolvableCast(Name typeName, NodeList args);
    Node* unaryOperator(const char* op, Node* operand);
    Node* binaryOperator(const char* op, Node* left, Node* right);
    Node* assignmentOperator(const char* op, Node* left, Node* right);
    Node* memberOperator(const char* op, Node* object, NodeList args);
    // The value a reference node refers to; other nodes as they are.
    Node* dereferenceLValue(Node* node);
    Node* dereferenceVariable(const Variable* variable);
    // A reference to the variable's storage (with the variables' code).
    Node* referenceVariable(const Variable* variable);
    // Restricts lookups to the symbol's scope; null clears it.
    void prefixScope(const Symbol* scope);
    // A data node whose symbol is its type.
    static bool isConstant(const Node* node);
    Node* constReduce(Node* node);
    // The call computed now when the function is pure and every argument
    // constant; null after an error while computing it.
    Node* constReduce(const Function* function, Node* node);
    // A call through a constant function object made a direct call.
    Node* functionReduce(const Function* function, Node* node);
    // A constant of the constant node's value, not yet added to any scope.
    SymbolicConstant* newSymbolicConstant(Name name, Node* node);
    Node* retainOrRelease(Node* node, bool retain);
    Node* retain(Node* node) { return retainOrRelease(node, true); }
    Node* release(Node* node) { return retainOrRelease(node, false); }

    // Reports: "source, line L, char C: message" on the context's error
    // stream; an error also sets the error flag.
    void reportError(const char* message);
    void reportWarning(const char* message);
    void reportError(const Node* node, const char* message);
    void reportWarning(const Node* node, const char* message);
    void freportError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void freportWarning(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void freportError(const Node* node, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void freportWarning(const Node* node, const char* format, ...) __attribute__((format(printf, 3, 4)));
    // The formatted forms' common part, cut at 255 characters.
    void vreport(const Node* node, bool error, const char* format, va_list args)
        __attribute__((format(printf, 4, 0)));
    bool errorReported() const { return m_error; }

    // The source position, kept up to date by the scanner.
    void setSourceName(const char* name);
    Name sourceName() const { return m_sourceName; }
    void setLine(int line);
    void addLine(int n);
    void setChar(int column);
    void addChar(int n);
    int line() const { return m_line; }
    int column() const { return m_char; }

    // Makes the node the process's root; ParseSyntaxException after any
    // error, with the root released.
    void setProcessRoot(Node* root);
    // True once this compilation has set a root: an entry point evaluates
    // only a tree it compiled itself.
    bool setRoot() const { return m_rootSet; }

    // "stack = (N)" and each node's symbol and address, on standard output.
    void dumpNodeStack() const;

    // Placeholders, and their resolution once the whole source is read.

    // A placeholder built now records this source position and these scopes.
    ASTNode::Position placeholderPosition() const;
    ASTNode::ScopeChain scopeChain() const;
    // Records the innermost scope stack entry in the placeholder.
    void recordScope(ASTNode* placeholder) const { placeholder->setScopeState(m_scope); }
    // Makes the placeholder's scopes the current ones: its recorded entry, or
    // declaration entries over its scope chain.
    void enterScopesOf(const ASTNode* placeholder);
    // The innermost function of the scope stack, transparent entries
    // included; null outside every function.
    Function* currentFunction() const;
    // Patches every listed function, in the order listed, and empties the list.
    void patchUnresolved();
    // Resolves the placeholders of one function's body, unless it is
    // polymorphic (it keeps them until specialised).
    void patchFunction(Function* function);

    // Variables, stack frames and namespaces.

    // What declareVariables makes.
    enum VariableType
    {
        StackVariables = 0,
        GlobalVariables = 1,
    };
    // Opens the frame of a function or module body; the enclosing frame is kept.
    void newStackFrame();
    // Closes the frame: parameters (free variables included) first, then the
    // locals, numbered in declaration order; the number of variables.
    int endStackFrame();
    // Closes the frame around the statements: the frame node at the root
    // module, else a call of a new initialisation function of the current
    // scope that runs them; null for no statements.
    Node* endStackFrame(NodeList statements);
    // The parameters take the next slots, in order.
    void declareParameters(SymbolList parameters);
    FreeVariable* declareFreeVariable(const Type* type, Name name);
    // The variable through which the current frame reaches a local: the
    // local itself in its own frame, else the current function's capture of
    // it, made on first use. Null outside every function.
    const Variable* frameVariableFor(const StackVariable* local);
    StackVariable* declareStackVariable(const Type* type, Name name, unsigned attributes);
    GlobalVariable* declareGlobalVariable(const Type* type, Name name);
    // Members of the current class from the pending declarators; false
    // (reported) when one has an initial value.
    bool declareMemberVariables(const Type* type);
    // A new namespace in the current scope; the caller pushes it.
    Namespace* declareNamespace(Name name);
    // Pushes a new namespace named by the prefix and a number, such as "__12".
    void pushAnonymousScope(const char* prefix);
    Name uniqueNameInScope(const char* prefix);
    // The variable when it belongs to the current frame, else null.
    StackVariable* findStackVariable(StackVariable* variable);
    const StackVariable* findStackVariable(const StackVariable* variable) const;
    // A placeholder for a local declared later in the source: a variable
    // of the unresolved type with the next slot, in no scope.
    Node* unresolvableStackDeclaration(Name name);
    // A placeholder for a local whose type is not known yet; null (reported)
    // outside every function.
    Node* unresolvableStackReference(const StackVariable* variable);
    // Gives the node another symbol and node function in place.
    Node* replaceNode(Node* node, const Symbol* symbol, NodeFunc func);
    // The field of the object, or null (reported).
    Node* referenceMemberVariable(const MemberVariable* member, Node* object);
    // The value of the innermost variable of that name, or null (reported).
    Node* dereferenceVariable(const char* name);
    // The current scope when it is a class (an interface), else null.
    Class* classScope() const;
    Interface* interfaceScope() const;

    // Declarations of variables.

    // The type (null: each variable takes its initial value's) and whether
    // the variables are global, for the declarators that follow.
    void declarationType(const Type* type, bool global);
    // Declares one declarator: its node, or null (reported; a member
    // declaration makes no node either).
    Node* declareInitializer(Name name, Node* value);
    // Declares the pending declarators, each assigned its initial value (or
    // its type's default one) with the operator: one node, a statement list,
    // or a no-op for none; null after an error.
    Node* declareVariables(const Type* type, const char* op, VariableType kind);
    // The constant through the function of that name in the module "suffix".
    Node* suffix(Node* value, Name name);
    // A call of the context's "__no_op": an empty statement.
    Node* noOpCall();
    // The call of one of the bool type's control functions ("__if",
    // "__while", "__for_each", ...) over the arguments: a placeholder when
    // none fits yet, null when none fits.
    Node* callControlFunction(const char* name, NodeList args);
    // The loop over the collection with the declared loop variable; a
    // placeholder while the collection's or the body's type is unknown.
    Node* foreachStatement(Node* declaration, Node* collection, Node* body);

    // Classes, interfaces, tuples and lists (NodeAssemblerClasses.cpp,
    // NodeAssemblerTuples.cpp).

    // A new class over the classes among the bases (other symbols are
    // skipped), with its reference type, its conversion from that reference
    // and its "__allocate"; pushed as the current scope.
    Class* declareClass(const char* name, SymbolList bases, bool addToRoot);
    // After the class body: freezes the class and, unless it declares a
    // method of its own name, gives it a constructor of its fields, each
    // argument optional with a zero default.
    void generateDefaults(Class* type);
    // A new interface over its base interfaces, pushed as the current scope;
    // null (reported) when a base is not an interface.
    Interface* declareInterface(const char* name, SymbolList bases);
    // After the interface body: its "=" in the root module.
    void generateDefaults(Interface* type);
    Type* declareTupleType(SymbolList types);
    // The tuple or list of the elements; a placeholder while an element's
    // type is unknown; null (reported) for an element that cannot be one.
    Node* tupleNode(NodeList elements);
    Node* listNode(NodeList elements);
    // Unions, patterns and case statements (NodeAssemblerUnions.cpp,
    // NodeAssemblerPatterns.cpp, NodeAssemblerCase.cpp).

    // A new union in the current scope, pushed as the current scope.
    VariantType* declareVariantType(const char* name);
    // A tag of the union that is the current scope, with its constructors
    // from the payload type's; null (reported) on error.
    VariantTagType* declareVariantTagType(const char* tag, const Type* payload);

    // What a let declaration or a case arm matches its value against.
    struct Pattern
    {
        static void* operator new(size_t bytes);
        static void operator delete(void*) {}

        // The variable to bind; "_" binds a hidden one; null binds nothing by name.
        Name name;
        // The first element of a structured pattern, the others following by next.
        Pattern* sub = nullptr;
        // The union tag the value must have; it is unpacked before the rest applies.
        const Type* constructorType = nullptr;
        // What the value's type must match for a structured pattern.
        TypePattern* typePattern = nullptr;
        // A constant the value must equal.
        Node* value = nullptr;
        Pattern* next = nullptr;
    };
    Pattern* newPattern(Name name);
    Pattern* newPattern(Node* value);
    // A structured pattern over the elements with the root's type pattern of
    // that name; null (reported) when there is none.
    Pattern* newPattern(Pattern* elements, const char* typePatternName);
    void appendPattern(Pattern* list, Pattern* pattern);
    // Rewrites the list a, b, c into a, tp(b, tp(c, _)); with lastIsTail the
    // last element ends the chain instead of "_".
    void unflattenPattern(Pattern* list, const char* typePatternName, bool lastIsTail);
    // The declarations and tests that match the value against the pattern, or null.
    Node* resolvePatterns(Pattern* pattern, Node* value);
    // The nodes of the elements, matched against the fields of the variable's value.
    NodeList resolvePatternList(Pattern* elements, Node* unused, Variable* holder);
    // Opens a case statement over the value: the declaration of its hidden holder.
    Node* beginCase(Node* value, const Function* function);
    // The node of one arm's pattern, or null (reported; the case is abandoned).
    Node* casePattern(Pattern* pattern);
    // Whether the tag belongs to the union being matched (reported when not).
    bool casePattern(const Type* tag);
    // One arm: its pattern, then its statement when the pattern matched.
    Node* casePatternStatement(Node* patternNode, NodeList statements);
    // The whole case statement; closes its scopes.
    Node* finishCase(Node* declaration, NodeList arms);
    // Closes the scopes and state of the case statement of that declaration
    // when it failed to compile; nothing once it is closed.
    void abandonCase(Node* declaration);

    // Functions (NodeAssemblerFunctions.cpp). A declared function is the
    // current scope, its frame open with its parameters, until its body is
    // given; the results are null after a report.

    // False (reported) when a function of that name with the same parameter
    // types is already declared in the current scope; the return type plays
    // no part. A null name (an anonymous function) always passes.
    bool checkRedeclaration(const char* name, const Type* returnType, SymbolList parameters);
    // A null name makes a "__lambda" name; a null return type is taken from
    // the body or the first return.
    Function* declareFunction(const char* name, const Type* returnType, SymbolList parameters, unsigned attributes,
                              bool addToScope);
    // A method of the current class: "this" goes in front of the parameters.
    MemberFunction* declareMemberFunction(const char* name, const Type* returnType, SymbolList parameters,
                                          unsigned attributes);
    // Closes the function's frame and scope and stores the body (null: a
    // declaration without one), converted to the return type when no return
    // statement gives the result; a constructor's body yields its object.
    Function* declareFunctionBody(Function* function, Node* body);
    // The type variable 'name visible here, made in the current scope when none is.
    TypeVariable* declareTypeVariable(const char* name);
    // A parameter's default value computed now; false (reported) after an exception.
    bool evaluateDefaultValue(const Node* value, Name parameter, Value& out);
    // Exceptions, modules and documentation.

    // Documentation of the name: inside a documentation block, given to the
    // block module's symbols of that name (of that type only, when given);
    // outside one, kept in the innermost scope for the next declaration of
    // the name (any name for the empty one).
    void addDocumentation(Name name, Object* documentation, const Type* type);
    // The module a documentation block documents; null ends the block.
    void setDocumentationModule(Symbol* module) { m_documentationModule = module; }

  private:
    template <typename T>
    static List<T> listFrom(std::vector<T, GCAllocator<T>>& vector, uint64_t start);
    template <typename T>
    static void insertAtFront(List<T> list, T value);
    template <typename T>
    static void truncate(List<T> list);
    void report(const Node* node, const char* message, bool error);
    // Gives the symbol the documentation waiting for its name, if any.
    void attachDocumentation(const Symbol* symbol);
    // A call of the type's own function of no arguments returning it, nil
    // for a class without one, else null.
    Node* defaultValue(const Type* type);
    Node* referenceMemberOfThis(const MemberVariable* member);
    // Overload choice: the winner and how it matched, or null.
    const Function* chooseOverload(const FunctionVector& candidates, const std::vector<const Type*>& types,
                                   int& kind);
    // The argument, converted to the parameter type and retained for the
    // function; null (reported) when it cannot be converted.
    Node* prepareArgument(const Function* function, Node* argument, const Type* parameterType, int index);
    // The value of the captured variable that parameter `index` of the
    // function stands for; null (reported) when none is in scope.
    Node* freeVariableValue(const Function* function, int index);
    // The language context's internal functions and types; null for a bare context.
    const Function* noOpFunction() const;
    const Function* curryFunction() const;
    const Type* voidType() const;
    const Type* matchAnyType() const;
    uint32_t nestingOf(const Node* node, int unrecorded);
    // The node's value computed on the assembler's thread; false after an
    // exception, reported as "While <what> "<name>" during parsing:".
    bool evaluateNow(const Node* node, const char* what, Name name, Value& value);
    // The dynamic cast of the node to the type.
    Node* dynamicCast(Node* node, const Type* type);
    // The function of that name and parameter types in the current scope
    // declared without a body, or null.
    Function* forwardDeclaration(const char* name, SymbolList parameters) const;
    // The body with the returns that end it made its value, when every path
    // ends in one; else the body as it is.
    Node* foldedReturns(const Function* function, Node* body);
    // Declares the parameters of a forward declaration's definition.
    void declareDefinitionParameters(Function* declared, SymbolList parameters);

    Context* m_context;
    Process* m_process;
    Thread* m_thread;
    bool m_ownsThread;
    bool m_error = false;
    bool m_rootSet = false;
    ScopeState* m_root;
    ScopeState* m_scope;
    Symbol* m_prefixScope = nullptr;
    bool m_reduceConstants = true;
    bool m_allowUnresolved = true;
    FunctionList m_unresolvedFunctions;
    std::vector<uint64_t> m_arrayDimensions;
    // Held in collected memory, so that no node recorded here is reclaimed
    // and its address reused while the compilation runs.
    std::map<const Node*, uint32_t, std::less<const Node*>, GCAllocator<std::pair<const Node* const, uint32_t>>>
        m_nesting;
    NodeList::Vector m_nodes;
    SymbolList::Vector m_symbols;
    NameList::Vector m_names;
    std::vector<const Type*, GCAllocator<const Type*>> m_types;
    Name m_sourceName;
    int m_line = 1;
    int m_char = 1;
    // The frame being built: its variables in declaration order, the next
    // slot, and the enclosing frames' of each.
    std::vector<StackVariable*, GCAllocator<StackVariable*>> m_frameVariables;
    std::vector<std::vector<StackVariable*, GCAllocator<StackVariable*>>,
                GCAllocator<std::vector<StackVariable*, GCAllocator<StackVariable*>>>>
        m_savedFrames;
    std::vector<int32_t> m_savedSlotCounters;
    int32_t m_slotCounter = 0;
    // Declarators waiting for declareVariables or declareMemberVariables.
    struct Initializer
    {
        Name name;
        Node* value;
    };
    std::vector<Initializer, GCAllocator<Initializer>> m_pendingDeclarators;
    const Type* m_declarationType = nullptr;
    bool m_declarationGlobal = false;
    Module* m_suffixModule = nullptr;
    // The open case statements, innermost last: the matched value's type,
    // the tags its arms accepted, the scope entry below its own and the
    // declaration of its hidden holder.
    struct CaseState
    {
        const Type* type;
        std::vector<const Type*, GCAllocator<const Type*>> tags;
        const Function* function;
        ScopeState* enclosing;
        Node* declaration;
    };
    std::vector<CaseState, GCAllocator<CaseState>> m_cases;
    // The value the innermost case matches, or null (reported).
    Node* caseValue();
    // Drops the innermost case state and the scope entries it opened.
    void closeCase();
    // Fails the enclosing pattern when the bool test is false; null for no test.
    Node* patternTest(Node* test);
    // The module a documentation block documents, null outside one.
    Symbol* m_documentationModule = nullptr;
};

using NodeList = NodeAssembler::NodeList;
using SymbolList = NodeAssembler::SymbolList;
using NameList = NodeAssembler::NameList;

} // namespace Qz

#endif
