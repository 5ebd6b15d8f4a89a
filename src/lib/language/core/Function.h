#ifndef QZ_CORE_FUNCTION_H
#define QZ_CORE_FUNCTION_H

#include "core/Name.h"
#include "core/Signature.h"
#include "core/Symbol.h"
#include "exec/Collector.h"
#include "exec/Node.h"

#include <cstdarg>
#include <cstdint>
#include <vector>

namespace Qz {

class FunctionType;
class ParameterVariable;

// The symbol of every callable thing: a native function or operator that runs
// its own node function, a method, a structural built-in, or a function
// defined in the language whose code is a body node. It carries its signature
// (names until it resolves, then the context's interned types), its argument
// count limits and the attribute flags the compiler and the evaluator read.
//
// Native functions are declared with one variadic constructor reading a list
// of pointer-sized items: markers (DeclReturn, DeclArgs, ...) and the items
// that follow each, ended by DeclEnd. Types are named by text and resolved
// on first use, so a declaration may name a type declared after it.
class Function : public Symbol
{
  public:
    enum Attributes : unsigned
    {
        AttrOperator = 0x1,
        AttrAssign = 0x2,
        AttrCommutative = 0x4,
        AttrCast = 0x8,
        AttrLossy = 0x10,
        AttrPure = 0x20,
        AttrNoSideEffects = 0x40,
        AttrPerNodeFunc = 0x80,
        AttrNative = 0x100,
        AttrNotNative = 0x200,
        AttrRetainArgs = 0x400,
        AttrFunctionObjectCall = 0x800,
        AttrLambda = 0x1000,
        AttrDataNode = 0x2000,
        AttrPureIfArgsPure = 0x4000,
        AttrUnstored = 0x8000,
        AttrNotArchived = 0x10000,
    };

    // Markers of the declaration items. Pointer-sized, so that a marker passed
    // through the variadic list fills a whole item, wherever it is passed.
    enum Declaration : intptr_t
    {
        DeclEnd = 0,
        DeclReturn = 1,
        DeclArgs = 2,
        DeclArgList = 3,
        DeclParameters = 4,
        DeclOptional = 5,
        DeclMaxArgs = 6,
        DeclCompiled = 7,
    };

    // A list of type names for DeclArgList.
    using DeclStringList = std::vector<GCString, GCAllocator<GCString>>;
    // The compiled twin: a plain function, stored only.
    using CompiledFunction = void (*)();
    using ParameterList = std::vector<ParameterVariable*, GCAllocator<ParameterVariable*>>;

    // An empty function: no signature, body or node function, no flags.
    Function(Context* context, const char* name);
    // A native declaration: the items up to DeclEnd.
    Function(Context* context, const char* name, NodeFunc nodeFunc, unsigned attributes, ...);
    // A function defined in the language; `returnType` may be null (not declared).
    Function(Context* context, const char* name, const Type* returnType, int n, ParameterVariable** params,
             Node* body, unsigned attributes);
    // A native function with parameter objects.
    Function(Context* context, const char* name, const Type* returnType, int n, ParameterVariable** params,
             NodeFunc nodeFunc, unsigned attributes);
    ~Function() override;

    std::string mangledName() const override;
    // The return type; a function returning a pattern is expected to override this.
    const Type* nodeReturnType(const Node* node) const override;
    void addSymbol(Symbol* symbol) override;
    // "[operator ]name (return; arg, arg)".
    void output(std::ostream& out) const override;
    void symbolDependancies(std::vector<const Symbol*>& out) const override;
    bool resolveSymbols() const override;

    // The node function a call node of this function gets.
    virtual NodeFunc func(Node* node) const;
    // The same name and the same signature.
    virtual bool matches(const Function* other) const;

    // Null while the function cannot be resolved.
    const Type* returnType() const;
    // argType(-1) is the return type; with parameter objects, parameter i's type.
    const Type* argType(int i) const;
    int numArgs() const;
    // Parameters beyond the arguments: the variables a nested function captures.
    int numFreeVariables() const;
    // Signature entry i + 1 (entry 0) as a name, without resolving.
    Name argTypeName(int i) const;
    Name returnTypeName() const;
    // Null while unresolved.
    const Signature* signature() const;
    ParameterVariable* parameter(int i);
    const ParameterVariable* parameter(int i) const;
    const ParameterList& parameters() const { return m_parameters; }
    bool isPolymorphic() const;
    // The attribute word rebuilt from the stored flags.
    unsigned baseAttributes() const;
    // Made by the context on first use; null (with a warning) while unresolved.
    const FunctionType* type() const;
    // The argument types of a call with n arguments, repeating patterns expanded.
    bool expandArgTypes(std::vector<const Type*>& out, size_t n) const;

    // The chain of functions of this name in this function's scope.
    Function* firstFunctionOverload() const;
    Function* nextFunctionOverload() const;
    bool isFunctionOverloaded() const;

    void setReturnType(const Type* type);
    // Stores the body, takes its type as the return type where none is
    // resolved yet, and classes the body by purity.
    void setBody(Node* body);

    NodeFunc nodeFunc() const { return m_nodeFunc; }
    Node* body() const { return m_body; }
    CompiledFunction compiledFunction() const { return m_compiledFunction; }
    int64_t frameSize() const { return m_frameSize; }
    void setFrameSize(int64_t slots) { m_frameSize = slots; }
    // The function's number in the interface it was added to.
    int64_t interfaceNumber() const { return int64_t(m_interfaceNumber); }
    void setInterfaceNumber(int64_t number) { m_interfaceNumber = uint64_t(number); }

    int minArgs() const { return m_flags.minArgs; }
    int maxArgs() const { return m_flags.maxArgs; }
    bool isOperator() const { return m_flags.op; }
    bool isAssign() const { return m_flags.assign; }
    bool isCast() const { return m_flags.cast; }
    bool isLossy() const { return m_flags.lossy; }
    bool isCommutative() const { return m_flags.commutative; }
    bool isPure() const { return m_flags.pure; }
    bool hasSideEffects() const { return m_flags.sideEffects; }
    bool hasParameterObjects() const { return m_flags.hasParameters; }
    bool perNodeFunc() const { return m_flags.perNodeFunc; }
    bool isNative() const { return m_flags.native; }
    bool hasReturnStatement() const { return m_flags.hasReturn; }
    void setHasReturnStatement(bool on) { m_flags.hasReturn = on; }
    bool retainsArguments() const { return m_flags.retainArgs; }
    bool isFunctionObjectCall() const { return m_flags.functionObjectCall; }
    bool isLambda() const { return m_flags.lambda; }
    bool isDataNode() const { return m_moreFlags.dataNode; }
    bool isPureIfArgsPure() const { return m_moreFlags.pureIfArgsPure; }
    bool isNotArchived() const { return m_moreFlags.notArchived; }
    bool hasRepeatingPattern() const { return m_moreFlags.repeatingPattern; }
    bool hasPattern() const { return m_moreFlags.hasPattern; }
    bool hasUnresolvedBody() const { return m_moreFlags.unresolvedBody; }
    void setUnresolvedBody(bool on) { m_moreFlags.unresolvedBody = on; }

  protected:
    // The variadic declaration over an item list.
    void init(NodeFunc nodeFunc, unsigned attributes, va_list items);
    // The language-defined form.
    void init(Node* body, const Type* returnType, int n, ParameterVariable** params, unsigned attributes);

  private:
    // The argument-count limits and most attribute flags: one 64-bit word.
    struct Flags
    {
        uint64_t minArgs : 16;
        uint64_t maxArgs : 16;
        uint64_t op : 1;
        uint64_t cast : 1;
        uint64_t lossy : 1;
        uint64_t commutative : 1;
        uint64_t pure : 1;
        uint64_t sideEffects : 1;
        uint64_t assign : 1;
        uint64_t hasParameters : 1;
        uint64_t perNodeFunc : 1;
        uint64_t native : 1;
        uint64_t hasReturn : 1;
        uint64_t retainArgs : 1;
        uint64_t functionObjectCall : 1;
        uint64_t lambda : 1;
    };
    // Further attribute flags, and those set while resolving.
    struct MoreFlags
    {
        uint16_t dataNode : 1;
        uint16_t pureIfArgsPure : 1;
        uint16_t notArchived : 1;
        uint16_t polymorphic : 1;
        uint16_t repeatingPattern : 1;
        uint16_t hasPattern : 1;
        uint16_t unresolvedBody : 1;
    };

    void setFlags(unsigned attributes, bool native);
    void addArgument(Name typeName);
    Signature* ownSignature();
    void replaceResolvedReturnType(const Type* type);
    // The return type; resolving first only when the flag says so.
    const Type* resolvedReturnType() const
    {
        if (!isResolved() && !resolveNow()) return nullptr;
        return m_signature->type(0);
    }
    bool resolveNow() const;
    // nodeReturnType's answer after resolving, reporting a pattern result.
    const Type* checkedReturnType() const;
    // Functions returning a pattern are expected to say their call's type.
    void reportPatternResult() const;

    mutable Signature* m_signature;
    mutable const FunctionType* m_type;
    ParameterList m_parameters;
    NodeFunc m_nodeFunc;
    Node* m_body;
    CompiledFunction m_compiledFunction;
    int64_t m_frameSize;
    uint64_t m_interfaceNumber;
    Flags m_flags;
    mutable MoreFlags m_moreFlags;
};

static_assert(sizeof(Function::Declaration) == sizeof(void*), "a declaration marker fills a whole item");

// A method of a class. Its first argument is the object, which matching by
// signature leaves out.
class MemberFunction : public Function
{
  public:
    MemberFunction(Context* context, const char* name) : Function(context, name) {}
    MemberFunction(Context* context, const char* name, NodeFunc nodeFunc, unsigned attributes, ...);
    MemberFunction(Context* context, const char* name, const Type* returnType, int n, ParameterVariable** params,
                   Node* body, unsigned attributes)
        : Function(context, name, returnType, n, params, body, attributes)
    {
    }
    MemberFunction(Context* context, const char* name, const Type* returnType, int n, ParameterVariable** params,
                   NodeFunc nodeFunc, unsigned attributes)
        : Function(context, name, returnType, n, params, nodeFunc, attributes)
    {
    }

    // "... (member)".
    void output(std::ostream& out) const override;
    // Name, argument count and types; the object argument is not compared.
    bool matches(const Function* other) const override;

    // The method's name is its class's.
    bool isConstructor() const;
};

} // namespace Qz

#endif
