/*
 * Builds and describes callable symbols. Construction records the return and argument types by
 * name in a private signature; resolving turns those names into types and swaps the signature for
 * the one the context interns, so later changes to it must make a new one. Type queries resolve on
 * demand and give null when that fails, while the name queries work before it. Flags set from an
 * attribute word, then refined by the parameters, the resolved types and the body, decide how a
 * call is dispatched, whether the function is polymorphic and how pure it is. The member variant
 * differs in matching and printing.
 */
#include "core/Function.h"

#include "core/Context.h"
#include "core/Signature.h"
#include "core/Type.h"
#include "core/TypePattern.h"
#include "core/UnresolvedSymbol.h"
#include "core/Variable.h"
#include "exec/MachineRep.h"

#include <algorithm>
#include <cstdio>
#include <iostream>

namespace Qz {

namespace {

// The purity classes, which are attribute words too.
constexpr int fullyPure = Function::AttrPure | Function::AttrNoSideEffects;
// Both purity words contain the pure bit, so results are compared as whole words; a test of that
// bit alone would not tell them apart.
constexpr int conditionallyPure = Function::AttrPure | Function::AttrPureIfArgsPure;
constexpr int impure = 0;

// How pure a body is: calls of fully pure functions on pure arguments are
// pure; a call of a function that is pure when the functions it is given are
// makes the body so; reading a global, calling anything else, a placeholder
// of a use not resolved yet (it may become any call) or an empty body makes
// it impure. A call of the analysed function itself counts as pure.
int purity(const Function* analysed, const Node* node)
{
    if (!node) return impure;
    const Symbol* symbol = node->symbol;
    if (!symbol) return fullyPure;
    if (const auto* called = dynamic_cast<const Function*>(symbol))
    {
        // setBody() writes the purity flags only after this analysis, so at this point the
        // function's own flags still describe its earlier state and cannot judge a recursive call.
        if (called == analysed) return fullyPure;
        const bool fully = called->isPure() && !called->hasSideEffects() && !called->isPureIfArgsPure();
        const bool conditional = called->isPure() && called->isPureIfArgsPure();
        if (!fully && !conditional) return impure;
        // One impure argument settles the answer at once, but a conditional one only lowers it,
        // since a later argument may still be impure. For example, a fully pure function given one
        // fully pure and one conditionally pure argument yields conditionallyPure.
        bool conditionalArgument = false;
        if (node->argv)
            for (Node** arg = node->argv; *arg; ++arg)
            {
                const int argument = purity(analysed, *arg);
                if (argument == impure) return impure;
                if (argument == conditionallyPure) conditionalArgument = true;
            }
        return conditionalArgument || conditional ? conditionallyPure : fullyPure;
    }
    if (dynamic_cast<const GlobalVariable*>(symbol) || dynamic_cast<const UnresolvedSymbol*>(symbol)) return impure;
    return fullyPure;
}

// Counts wrap within their 16 bits, as the declaration format says.
uint16_t wrapped(size_t count) { return uint16_t(count); }

} // namespace

// The other constructors delegate here, so every pointer is null and every flag zero before an
// init() or addSymbol() reads them.
Function::Function(Context* context, const char* name)
    : Symbol(context, name), m_signature(nullptr), m_type(nullptr), m_nodeFunc(nullptr), m_body(nullptr),
      m_compiledFunction(nullptr), m_frameSize(0), m_interfaceNumber(0), m_flags{}, m_moreFlags{}
{
}

// The items after the attributes are read as words of type intptr_t, and DeclEnd has to close
// them: nothing else stops the reading.
Function::Function(Context* context, const char* name, NodeFunc nodeFunc, unsigned attributes, ...)
    : Function(context, name)
{
    va_list items;
    va_start(items, attributes);
    init(nodeFunc, attributes, items);
    va_end(items);
}

Function::Function(Context* context, const char* name, const Type* returnType, int n, ParameterVariable** params,
                   Node* body, unsigned attributes)
    : Function(context, name)
{
    init(body, returnType, n, params, attributes);
}

Function::Function(Context* context, const char* name, const Type* returnType, int n, ParameterVariable** params,
                   NodeFunc nodeFunc, unsigned attributes)
    : Function(context, name)
{
    // The native bit must be in the word before init() adds the parameters, because addSymbol()
    // marks a non-native function polymorphic when a parameter's type is a type variable. The node
    // function is stored afterwards since init() clears it.
    init(nullptr, returnType, n, params, attributes | AttrNative);
    m_nodeFunc = nodeFunc;
}

// The body belongs to the function and goes with it. The signature is not deleted here: once
// resolved it is the context's interned one, which other functions may hold too.
Function::~Function()
{
    ParameterList().swap(m_parameters);
    if (m_body) m_body->deleteSelf();
}

// Overwrites the flags that come straight from the attribute word and clears all the derived ones,
// such as polymorphic and hasPattern. It therefore has to run before parameters are added or types
// resolved, or what those steps found would be lost. The side-effect flag, the parameter flag and
// the argument counts are left to the init() methods.
void Function::setFlags(unsigned attributes, bool native)
{
    m_flags.op = (attributes & AttrOperator) != 0;
    m_flags.assign = (attributes & AttrAssign) != 0;
    m_flags.commutative = (attributes & AttrCommutative) != 0;
    m_flags.cast = (attributes & AttrCast) != 0;
    m_flags.lossy = (attributes & AttrLossy) != 0;
    m_flags.pure = (attributes & AttrPure) != 0;
    m_flags.perNodeFunc = (attributes & AttrPerNodeFunc) != 0;
    m_flags.retainArgs = (attributes & AttrRetainArgs) != 0;
    m_flags.functionObjectCall = (attributes & AttrFunctionObjectCall) != 0;
    m_flags.lambda = (attributes & AttrLambda) != 0;
    m_flags.native = native;
    m_moreFlags = MoreFlags{};
    m_moreFlags.dataNode = (attributes & AttrDataNode) != 0;
    m_moreFlags.pureIfArgsPure = (attributes & AttrPureIfArgsPure) != 0;
    m_moreFlags.notArchived = (attributes & AttrNotArchived) != 0;
    // The data flag is mirrored in the symbol's state bits, and cleared there too, so the two
    // agree after a second initialisation.
    if (m_moreFlags.dataNode)
        setStateBits(DataBit);
    else
        clearStateBits(DataBit);
}

// Reads a list in which marker words give the meaning of the words after them, until the next
// marker. DeclReturn "int", DeclArgs "int" "int", DeclOptional "int", DeclEnd gives a signature of
// four entries, minArgs 2 and maxArgs 3. Unless the attributes say AttrNotNative, the function is
// taken as native.
void Function::init(NodeFunc nodeFunc, unsigned attributes, va_list items)
{
    const unsigned base = (attributes & AttrNotNative) ? attributes : attributes | AttrNative;
    m_signature = new Signature;
    m_type = nullptr;
    m_body = nullptr;
    m_compiledFunction = nullptr;
    m_frameSize = 0;
    m_interfaceNumber = 0;
    m_nodeFunc = nodeFunc;
    setFlags(attributes, (base & AttrNative) != 0);
    // Only a word with no bit but the no-side-effects one has side effects,
    // which a word holding the native bit or its opposite never is.
    m_flags.sideEffects = (base & ~unsigned(AttrNoSideEffects)) == 0;
    m_flags.hasParameters = false;
    m_flags.minArgs = 0;
    m_flags.maxArgs = 0;

    // Names are collected first and put into the signature at the end, so the return type becomes
    // entry 0 wherever DeclReturn stands in the list.
    Name returnName;
    std::vector<Name> arguments;
    // Only ever raises the maximum: with DeclMaxArgs 5 stated ahead of two arguments it stays 5,
    // with DeclMaxArgs 1 it grows to 2.
    auto raiseMaximum = [&] {
        if (m_flags.maxArgs < arguments.size()) m_flags.maxArgs = wrapped(arguments.size());
    };
    intptr_t marker = -1;
    for (;;)
    {
        const intptr_t item = va_arg(items, intptr_t);
        if (item == DeclEnd) break;
        // Markers and pointers share the same word type and are told apart by value alone, so no
        // pointer in the list may fall into the marker range.
        if (item > DeclEnd && item <= DeclCompiled)
        {
            // This marker takes its one value at once and leaves the current marker in force, so
            // it can stand in the middle of a run of arguments.
            if (item == DeclMaxArgs)
            {
                // An int passed through the list fills only the low half of its word.
                m_flags.maxArgs = wrapped(uint32_t(va_arg(items, intptr_t)));
                continue;
            }
            // The flag stays set for the rest of the list: from here on, words under DeclOptional
            // or DeclArgs are also read as ParameterVariable pointers instead of type names.
            // Optional parameter objects must therefore follow DeclParameters.
            if (item == DeclParameters) m_flags.hasParameters = true;
            marker = item;
            continue;
        }
        switch (marker)
        {
        case DeclReturn: returnName = context()->internName(reinterpret_cast<const char*>(item)); break;
        case DeclArgs:
        case DeclParameters:
        case DeclOptional:
            if (m_flags.hasParameters)
            {
                auto* parameter = reinterpret_cast<ParameterVariable*>(item);
                if (marker != DeclOptional && !parameter->hasDefault()) m_flags.minArgs = wrapped(m_flags.minArgs + 1);
                // The address is the parameter's index, so it has to be taken before addSymbol()
                // appends the parameter: the first gets 0, the second 1.
                parameter->setAddress(int32_t(m_parameters.size()));
                addSymbol(parameter);
                arguments.push_back(parameter->storageClassName());
            }
            else
            {
                if (marker != DeclOptional) m_flags.minArgs = wrapped(m_flags.minArgs + 1);
                arguments.push_back(context()->internName(reinterpret_cast<const char*>(item)));
            }
            raiseMaximum();
            break;
        // One word stands for a whole list of type names, each counted as a required argument.
        // They add signature entries but no parameter objects.
        case DeclArgList:
            for (const GCString& text : *reinterpret_cast<const DeclStringList*>(item))
            {
                arguments.push_back(context()->internName(std::string_view(text.data(), text.size())));
                m_flags.minArgs = wrapped(m_flags.minArgs + 1);
                raiseMaximum();
            }
            break;
        case DeclCompiled: m_compiledFunction = reinterpret_cast<CompiledFunction>(item); break;
        default: break;
        }
    }
    m_signature->push_back(returnName);
    for (Name argument : arguments)
        m_signature->push_back(argument);
}

// Sets up a function from parameter objects. Free variables in params become parameters but get no
// signature entry: with x, y and one free variable the signature has three entries (the return
// type, x, y), numArgs() is 2, and numFreeVariables() is 3 - 2 = 1. They have to come last,
// because argument i of the signature and parameter i are taken to be the same one.
void Function::init(Node* body, const Type* returnType, int n, ParameterVariable** params, unsigned attributes)
{
    m_signature = new Signature;
    m_type = nullptr;
    m_compiledFunction = nullptr;
    m_frameSize = n;
    m_nodeFunc = nullptr;
    m_body = body;
    m_interfaceNumber = 0;
    setFlags(attributes, (attributes & AttrNative) != 0);
    m_flags.sideEffects = (attributes & ~unsigned(AttrNoSideEffects)) == 0;
    m_flags.hasParameters = true;
    m_flags.minArgs = 0;
    m_flags.maxArgs = wrapped(size_t(std::max(n, 0)));
    // The new signature holds only names, so an earlier resolved state must not survive it.
    clearStateBits(ResolveStateMask);

    m_signature->push_back(returnType ? returnType->fullyQualifiedName() : context()->internName(""));
    for (int i = 0; i < n; ++i)
    {
        ParameterVariable* parameter = params[i];
        addSymbol(parameter);
        if (dynamic_cast<FreeVariable*>(parameter)) continue;
        if (!parameter->hasDefault()) m_flags.minArgs = wrapped(m_flags.minArgs + 1);
        m_signature->push_back(parameter->storageClassName());
    }
}

// Keeps the parameter list in step with the symbols of the scope. A parameter whose type is not
// known yet cannot be tested for a type variable here; resolveSymbols() makes the same test once
// the types are there. The native flag must already be set.
void Function::addSymbol(Symbol* symbol)
{
    if (auto* parameter = dynamic_cast<ParameterVariable*>(symbol))
    {
        const Type* type = parameter->storageClass();
        if (type && type->isTypeVariable() && !m_flags.native) m_moreFlags.polymorphic = true;
        m_parameters.push_back(parameter);
    }
    Symbol::addSymbol(symbol);
}

// Const because queries trigger it, yet it replaces the signature and raises flags. It returns
// false when there is no context, global module or signature, or when a name finds no type, and
// then the function keeps its own signature.
bool Function::resolveSymbols() const
{
    Context* owner = context();
    if (!owner || !globalModule() || !m_signature) return false;
    m_signature->resolve(owner);
    if (!m_signature->isResolved()) return false;
    // Entry 0 is examined too, so a pattern or type variable as the return type sets the flags as
    // well. An entry without a type is passed over.
    for (size_t i = 0; i < m_signature->size(); ++i)
    {
        const Type* type = m_signature->type(i);
        if (!type) continue;
        if (type->isPattern())
        {
            m_moreFlags.hasPattern = true;
            const auto* pattern = dynamic_cast<const TypePattern*>(type);
            if (pattern && pattern->repeating()) m_moreFlags.repeatingPattern = true;
        }
        if (type->isTypeVariable() && !m_flags.native) m_moreFlags.polymorphic = true;
    }
    // Interning may empty the signature passed in and return an equal one, so the result has to
    // replace the member, and pointers to the old signature must not be used after this.
    m_signature = owner->internSignature(m_signature);
    return true;
}

bool Function::resolveNow() const
{
    resolve();
    return isResolved();
}

const Type* Function::returnType() const { return resolvedReturnType(); }

// Kept out of the way of every evaluation that asks for the type.
__attribute__((cold, noinline)) void Function::reportPatternResult() const
{
    std::cerr << "Function: ";
    output(std::cerr);
    std::cerr << "\n\tneeds to implement Function::nodeReturnType()\n";
}

// Every argument evaluated through its type asks this first: a resolved
// function without patterns answers after a flag test, with no frame of its own.
const Type* Function::nodeReturnType(const Node*) const
{
    if (__builtin_expect(isResolved() && !m_moreFlags.hasPattern, 1)) return m_signature->type(0);
    return checkedReturnType();
}

// Takes the functions the quick test turned away: unresolved ones and those with patterns. A
// pattern as the result is reported but still returned, so a caller can receive a type that is not
// concrete.
__attribute__((noinline)) const Type* Function::checkedReturnType() const
{
    const Type* type = resolvedReturnType();
    if (type && type->isPattern()) reportPatternResult();
    return type;
}

int Function::numArgs() const
{
    // Entry 0 is the return type, hence the subtraction; a missing or empty signature counts as no
    // arguments instead of -1.
    return m_signature && !m_signature->empty() ? int(m_signature->size()) - 1 : 0;
}

int Function::numFreeVariables() const
{
    // Clamped at zero because a signature can have more arguments than there are parameter
    // objects, as when DeclArgList supplies names only.
    return m_flags.hasParameters ? std::max(int(m_parameters.size()) - numArgs(), 0) : 0;
}

// Index -1 stands for the return type. With parameter objects the type comes from the parameter,
// so indices past numArgs() reach the free variables, which the signature does not list;
// mangledName() depends on this.
const Type* Function::argType(int i) const
{
    resolve();
    if (!isResolved()) return nullptr;
    if (m_flags.hasParameters && i >= 0)
    {
        const ParameterVariable* p = parameter(i);
        return p ? p->storageClass() : nullptr;
    }
    return i >= -1 ? m_signature->type(size_t(i + 1)) : nullptr;
}

Name Function::argTypeName(int i) const
{
    // Does not resolve, so overloads can be compared by type name before their types exist. Index
    // -1 is the return type, and the bound keeps a lower one from turning into a huge unsigned
    // index.
    return m_signature && i >= -1 ? m_signature->nameOf(size_t(i + 1)) : Name();
}

Name Function::returnTypeName() const { return argTypeName(-1); }

const Signature* Function::signature() const
{
    resolve();
    return isResolved() ? m_signature : nullptr;
}

ParameterVariable* Function::parameter(int i)
{
    return m_flags.hasParameters && i >= 0 && size_t(i) < m_parameters.size() ? m_parameters[size_t(i)] : nullptr;
}

const ParameterVariable* Function::parameter(int i) const { return const_cast<Function*>(this)->parameter(i); }

bool Function::isPolymorphic() const
{
    // Resolving can raise the flag, as for a function declared by type names alone, so the answer
    // is not final before it.
    resolve();
    return m_moreFlags.polymorphic;
}

// Rebuilds an attribute word from the flags, with the side-effect flag inverted. The native,
// per-node-function and not-archived attributes are not part of it, so a copy that needs them must
// add them itself.
unsigned Function::baseAttributes() const
{
    unsigned word = 0;
    if (m_flags.op) word |= AttrOperator;
    if (m_flags.assign) word |= AttrAssign;
    if (m_flags.commutative) word |= AttrCommutative;
    if (m_flags.cast) word |= AttrCast;
    if (m_flags.lossy) word |= AttrLossy;
    if (m_flags.pure) word |= AttrPure;
    if (!m_flags.sideEffects) word |= AttrNoSideEffects;
    if (m_flags.retainArgs) word |= AttrRetainArgs;
    if (m_flags.functionObjectCall) word |= AttrFunctionObjectCall;
    if (m_flags.lambda) word |= AttrLambda;
    if (m_moreFlags.dataNode) word |= AttrDataNode;
    if (m_moreFlags.pureIfArgsPure) word |= AttrPureIfArgsPure;
    return word;
}

const FunctionType* Function::type() const
{
    // The type is looked up once and kept; replaceResolvedReturnType() drops it when the signature
    // changes.
    if (m_type) return m_type;
    resolve();
    if (!isResolved())
    {
        context()->warning("unable to resolve function %s\n", fullyQualifiedName().c_str());
        return nullptr;
    }
    m_type = context()->functionType(m_signature);
    return m_type;
}

// Lists the declared type for each of n actual arguments. On false the output is left as it was.
bool Function::expandArgTypes(std::vector<const Type*>& out, size_t n) const
{
    resolve();
    if (!isResolved()) return false;
    out.assign(n, nullptr);
    if (!m_moreFlags.hasPattern)
    {
        for (size_t i = 0; i < n; ++i)
            out[i] = argType(int(i));
        return true;
    }
    // Here o counts actual arguments and a declared ones. They advance together except where a
    // pattern, handed both, adjusts them; since the output was filled with null first, an entry
    // that is stepped over stays null.
    for (int o = 0, a = 0; size_t(o) < n; ++o, ++a)
    {
        const Type* type = argType(a);
        out[size_t(o)] = type;
        if (const auto* pattern = type && type->isPattern() ? dynamic_cast<const TypePattern*>(type) : nullptr)
            pattern->argumentAdjust(o, a);
    }
    return true;
}

// Symbols of other kinds may share the name, so the chain is walked until a function turns up. A
// function outside any scope has no chain and counts as its own first overload.
Function* Function::firstFunctionOverload() const
{
    if (!scope()) return const_cast<Function*>(this);
    for (Symbol* s = scope()->findSymbol(name()); s; s = s->nextOverload())
        if (auto* function = dynamic_cast<Function*>(s)) return function;
    return nullptr;
}

Function* Function::nextFunctionOverload() const
{
    for (Symbol* s = nextOverload(); s; s = s->nextOverload())
        if (auto* function = dynamic_cast<Function*>(s)) return function;
    return nullptr;
}

bool Function::isFunctionOverloaded() const { return firstFunctionOverload() != this || nextFunctionOverload(); }

// Compares names rather than types, so neither function needs to be resolved. The return type is
// entry 0 and counts too: functions differing only in it do not match.
bool Function::matches(const Function* other) const
{
    const size_t length = m_signature ? m_signature->size() : 0;
    const size_t otherLength = other->m_signature ? other->m_signature->size() : 0;
    if (name() != other->name() || length != otherLength) return false;
    for (size_t i = 0; i < length; ++i)
        if (m_signature->nameOf(i) != other->m_signature->nameOf(i)) return false;
    return true;
}

// Chooses what a call node runs. The function-object case comes first, so it wins even for a
// native function. A native function without a body runs its own node function; otherwise the
// machine representation of the return type supplies the activation, and without a return type the
// result is null.
NodeFunc Function::func(Node*) const
{
    if (m_flags.functionObjectCall)
    {
        const Type* type = resolvedReturnType();
        return type ? type->machineRep()->dynamicActivation : nullptr;
    }
    if (m_flags.native && !m_body) return m_nodeFunc;
    const Type* type = resolvedReturnType();
    return type ? type->machineRep()->functionActivationFunc : nullptr;
}

// Guarantees that entry 0 exists, which the setters below overwrite or read.
Signature* Function::ownSignature()
{
    if (!m_signature) m_signature = new Signature;
    if (m_signature->empty()) m_signature->push_back(Name());
    return m_signature;
}

// A resolved signature is the context's interned one, shared by every
// function of the same types: a new return type makes a new signature.
void Function::replaceResolvedReturnType(const Type* type)
{
    // The types are copied, not the names, so the new signature starts from what was already
    // resolved. The cached function type belongs to the old signature and has to go.
    auto* changed = new Signature;
    changed->push_back(type);
    for (size_t i = 1; i < m_signature->size(); ++i)
        changed->push_back(m_signature->type(i));
    m_signature = context()->internSignature(changed);
    m_type = nullptr;
    if (type && type->isPattern()) m_moreFlags.hasPattern = true;
}

// An unresolved signature is still private to this function and can be edited in place by name; a
// resolved one is replaced, and only if the type really changes.
void Function::setReturnType(const Type* type)
{
    Signature* own = ownSignature();
    if (!own->isResolved())
        own->setEntry(0, type ? type->fullyQualifiedName().pointer() : nullptr);
    else if (own->type(0) != type)
        replaceResolvedReturnType(type);
}

// The destructor deletes the body given here. While the signature is unresolved the body's type
// names the return type; once resolved, the body only fills in a return type that is absent and
// does not override a declared one.
void Function::setBody(Node* body)
{
    m_body = body;
    const Type* type = body ? body->type() : nullptr;
    Signature* own = ownSignature();
    if (!own->isResolved())
        own->setEntry(0, (type ? type->fullyQualifiedName() : context()->internName("")).pointer());
    else if (!own->type(0) && type)
        replaceResolvedReturnType(type);

    // The body now decides purity, whatever the attributes said. A conditionally pure function is
    // flagged as pure and as having side effects at once, so callers must also ask
    // isPureIfArgsPure(), as purity() does.
    const int result = purity(this, body);
    m_flags.pure = result == fullyPure || result == conditionallyPure;
    m_flags.sideEffects = result != fullyPure;
    m_moreFlags.pureIfArgsPure = result == conditionallyPure;
}

std::string Function::mangledName() const
{
    // A lambda is identified by its address, which is distinct only among functions alive at the
    // same time.
    if (m_flags.lambda)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%p", static_cast<const void*>(this));
        return text;
    }
    std::string text;
    const Symbol* enclosing = scope();
    // A scope with no scope of its own, such as the global module, adds no prefix.
    if (enclosing && enclosing->scope()) text = enclosing->mangledName() + "_";
    text += context()->encodeName(name());
    // An unresolved function has no types to name yet.
    const Type* result = resolvedReturnType();
    if (!isResolved()) return text;
    text += "_";
    if (result) text += result->mangledName();
    const int arguments = numArgs();
    const int count = m_flags.hasParameters ? int(m_parameters.size()) : arguments;
    // Arguments without a type still leave their underscore, so positions stay apart. Free
    // variables follow the arguments, marked with F: a type mangled as int appears as "_int" for
    // an argument and "_Fint" for a free variable.
    for (int i = 0; i < count; ++i)
    {
        text += "_";
        if (i >= arguments) text += "F";
        if (const Type* type = argType(i)) text += type->mangledName();
    }
    return text;
}

// A resolved function with parameters prints like "add (int; int a, int b = 2)"; without parameter
// objects only the types appear. Free variables are left out because the loop ends at numArgs().
void Function::output(std::ostream& out) const
{
    resolve();
    if (m_flags.op) out << "operator ";
    if (!isResolved())
    {
        out << name() << "(*unresolved*)";
        return;
    }
    const Type* result = m_signature->type(0);
    out << fullyQualifiedName() << " (" << (result ? result->fullyQualifiedName() : Name()) << ";";
    for (int i = 0, n = numArgs(); i < n; ++i)
    {
        out << (i ? ", " : " ");
        if (!m_flags.hasParameters)
        {
            const Type* type = argType(i);
            out << (type ? type->fullyQualifiedName() : Name());
            continue;
        }
        const ParameterVariable* p = parameter(i);
        const Type* type = p ? p->storageClass() : nullptr;
        if (type)
            out << type->fullyQualifiedName();
        else
            out << "*unresolved*";
        if (!p) continue;
        out << " " << p->name();
        // The type writes the default value, so without a type the default is not printed.
        if (p->hasDefault() && type)
        {
            out << " = ";
            type->outputValue(out, p->defaultValue(), false);
        }
    }
    out << ")";
}

// The list can hold null entries, since the type queries give null for a function that does not
// resolve. Types of free variables are not included.
void Function::symbolDependancies(std::vector<const Symbol*>& out) const
{
    out.push_back(returnType());
    for (int i = 0, n = numArgs(); i < n; ++i)
        out.push_back(argType(i));
}

// A variable argument list cannot be passed on to another variadic constructor, so this one starts
// from the plain base constructor and reads the list itself.
MemberFunction::MemberFunction(Context* context, const char* name, NodeFunc nodeFunc, unsigned attributes, ...)
    : Function(context, name)
{
    va_list items;
    va_start(items, attributes);
    init(nodeFunc, attributes, items);
    va_end(items);
}

void MemberFunction::output(std::ostream& out) const
{
    Function::output(out);
    out << " (member)";
}

// Argument 0 may differ, which lets a method match one that takes another class first: (void;
// Circle, int) matches (void; Shape, int) if the names agree. The return type and the remaining
// arguments must be the same by name.
bool MemberFunction::matches(const Function* other) const
{
    if (name() != other->name() || numArgs() != other->numArgs() || returnTypeName() != other->returnTypeName())
        return false;
    for (int i = 1, n = numArgs(); i < n; ++i)
        if (argTypeName(i) != other->argTypeName(i)) return false;
    return true;
}

// A constructor is recognised by sharing the name of the scope that holds it; a member outside a
// scope is not one.
bool MemberFunction::isConstructor() const { return scope() && scope()->name() == name(); }

} // namespace Qz
