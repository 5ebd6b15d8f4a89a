// The runtime module's reflection over symbols through typed handles: a
// handle holds a Symbol* (null for nil). Every query but symbol_is_nil
// raises "nil argument to function" for a nil handle.

#include "modules/RuntimeFunctions.h"

#include "core/Class.h"
#include "core/ClassInstance.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/Interface.h"
#include "core/List.h"
#include "core/ListType.h"
#include "core/ReferenceType.h"
#include "core/Signature.h"
#include "core/SymbolTable.h"
#include "core/SymbolicConstant.h"
#include "core/TupleType.h"
#include "core/TypeModifier.h"
#include "core/Variable.h"
#include "core/VariantTagType.h"
#include "core/VariantType.h"
#include "exec/Exception.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "modules/Module.h"
#include "types/Declarations.h"
#include "types/OpaqueType.h"
#include "types/StringType.h"

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace Qz {

namespace {

using namespace RuntimeFunctions;

// Each handle type has the same representation, a bare Symbol*, so one reader serves them all. Nil
// comes back as null and is left to the caller.
Symbol* handle(const Node& node, int i, Thread& thread)
{
    return static_cast<Symbol*>(node.arg(i)->evalAs<void*>(thread));
}

// Each call evaluates the argument expression again, so a query calls this once and keeps the
// result.
Symbol* nonNil(const Node& node, Thread& thread)
{
    Symbol* s = handle(node, 0, thread);
    if (!s) throw NilArgumentException(thread, nullptr);
    return s;
}

void* symbol_from_name(const Node& node, Thread& thread)
{
    // A name handle is the pointer inside a Name, as intern_name returns it, so the Name is
    // rebuilt from it without a new lookup.
    const Name name(static_cast<const GCString*>(node.arg(0)->evalAs<void*>(thread)));
    Symbol* global = thread.process->context->globalModule();
    // The empty name stands for the global module itself. A nil name is not treated as empty and
    // goes on to the lookup.
    if (!name.isNull() && name.size() == 0) return global;
    // A name that is not found gives a null pointer, which the script receives as a nil handle and
    // can test with symbol_is_nil.
    return global->findSymbolByQualifiedName(name, false);
}

bool symbol_is_nil(const Node& node, Thread& thread) { return handle(node, 0, thread) == nullptr; }

// The test is a dynamic_cast, so classes derived from Kind pass as well: the RuntimeModule object,
// for example, answers true to symbol_is_module. A nil handle raises instead of answering false.
template <typename Kind>
bool symbolIs(const Node& node, Thread& thread)
{
    return dynamic_cast<Kind*>(nonNil(node, thread)) != nullptr;
}

// Changes only the static type the script sees; the pointer stays the same. Nil passes through as
// nil, without an exception, so one body can serve every declaration that widens a handle.
void* cast_to_symbol(const Node& node, Thread& thread) { return handle(node, 0, thread); }

// The symbol when it is a Kind; BadCastException otherwise.
template <typename Kind>
void* convertTo(const Node& node, Thread& thread)
{
    // The cast is used only as a test. The Symbol* itself is returned, because that is what
    // handle() reads back from any handle.
    Symbol* s = nonNil(node, thread);
    if (!dynamic_cast<Kind*>(s)) throw BadCastException(nullptr);
    return s;
}

// A new list of the type holding each pointer: symbols, types, parameters.
ClassInstance* pointerList(Thread& thread, const Type* type, const std::vector<const void*>& pointers)
{
    // appendValue takes the address of the element's value, so &p passes the pointer itself and
    // not the symbol behind it. An empty vector appends nothing and gives the head of an empty
    // list.
    List list(thread.process, static_cast<const ListType*>(type));
    for (const void* p : pointers)
        list.appendValue(&p);
    return list.head();
}

// The list of the call's result type holding each symbol.
void* symbolList(const Node& node, Thread& thread, const std::vector<const void*>& symbols)
{
    // The list type comes from the declared result of the called function, so the text given at
    // the declaration decides what is built here.
    return pointerList(thread, resultType(node), symbols);
}

// A symbol without an enclosing scope gives a nil handle, so a script can climb from scope to
// scope until symbol_is_nil answers true.
void* symbol_scope(const Node& node, Thread& thread) { return nonNil(node, thread)->scope(); }

void* symbol_symbols_in_scope(const Node& node, Thread& thread)
{
    // Takes only the head of each table entry; the other overloads are reached through
    // symbol_overloaded_symbols. The order is that of the hash buckets, not of declaration, and a
    // symbol without a table gives an empty list.
    std::vector<const void*> heads;
    if (const SymbolTable* table = nonNil(node, thread)->table())
        for (unsigned bucket = 0; bucket < table->size(); ++bucket)
            for (auto* entry = table->bucket(bucket); entry; entry = entry->next)
                heads.push_back(entry->value);
    return symbolList(node, thread, heads);
}

void* symbol_name(const Node& node, Thread& thread)
{
    return StringType::of(thread)->allocate(nonNil(node, thread)->name());
}

void* symbol_fully_qualified_name(const Node& node, Thread& thread)
{
    return StringType::of(thread)->allocate(nonNil(node, thread)->fullyQualifiedName());
}

void* symbol_documentation(const Node& node, Thread& thread)
{
    // A symbol without documentation yields an empty string, so scripts need no nil test on the
    // result.
    Object* documentation = thread.process->documentSymbol(nonNil(node, thread));
    return documentation ? documentation : newString(thread, "");
}

void* symbol_overloaded_symbols(const Node& node, Thread& thread)
{
    std::vector<const void*> chain;
    // Rewinds to the start of the chain first, so a handle to any overload gives the whole chain,
    // itself included. For a chain a, b, c, asking with b returns all three.
    for (Symbol* s = nonNil(node, thread)->firstOverload(); s; s = s->nextOverload())
        chain.push_back(s);
    return symbolList(node, thread, chain);
}

void* function_type(const Node& node, Thread& thread)
{
    // convertTo has already raised for nil and for symbols that are not functions, so the pointer
    // can be used as a Function from here on.
    const auto* function = static_cast<const Function*>(convertTo<Function>(node, thread));
    const FunctionType* type = function->type();
    // A function without a type raises here instead of handing the script a nil type handle.
    if (!type) throw BadCastException(nullptr);
    return const_cast<FunctionType*>(type);
}

// Builds the three parts separately, two of them as lists, and then copies them into one tuple.
// The list types are taken from the tuple's own elements, so they agree with the declared result.
void* function_signature(const Node& node, Thread& thread)
{
    auto* function = static_cast<Function*>(convertTo<Function>(node, thread));
    const Signature* signature = function->signature();
    if (!signature) throw BadCastException(nullptr);
    const auto* tuple = static_cast<const TupleType*>(resultType(node));
    std::vector<const void*> argumentTypes;
    // Entry 0 of the signature is the return type, so the arguments start at 1. For a function
    // returning int and taking string and bool, the size is 3 and the loop collects string and
    // bool.
    for (size_t i = 1; i < signature->size(); ++i)
        argumentTypes.push_back(signature->type(i));
    std::vector<const void*> parameterObjects;
    // Free variables are numbered after the arguments: with two arguments and one free variable,
    // indexes 0 and 1 are the arguments and 2 is the free variable.
    for (int i = 0; i < function->numArgs() + function->numFreeVariables(); ++i)
        parameterObjects.push_back(function->parameter(i));
    ClassInstance* typesHead = pointerList(thread, tuple->elements()[1], argumentTypes);
    ClassInstance* parametersHead = pointerList(thread, tuple->elements()[2], parameterObjects);
    ClassInstance* result = ClassInstance::allocate(tuple);
    // Must come before the copies below, which would otherwise write through a null tuple.
    if (!result) throw BadInternalListCallException(nullptr);
    const Type* returned = signature->type(0);
    // Each field holds a pointer, so the address of the local variable is passed and the pointer's
    // own bytes are copied. Field numbers follow the declared tuple: return type, argument types,
    // parameters.
    std::memcpy(tuple->fieldPointer(result, 0), &returned, sizeof returned);
    std::memcpy(tuple->fieldPointer(result, 1), &typesHead, sizeof typesHead);
    std::memcpy(tuple->fieldPointer(result, 2), &parametersHead, sizeof parametersHead);
    return result;
}

void* variable_type(const Node& node, Thread& thread)
{
    // The cast is unchecked and relies on the declared parameter type. A variable handle comes
    // from variable_from_symbol, which tests the kind, or from a parameter handle through
    // variable_symbol.
    return const_cast<Type*>(static_cast<Variable*>(nonNil(node, thread))->storageClass());
}

// The value printed by its type, as scripts see it printed.
void* printedValue(Thread& thread, const Type* type, const Value& value)
{
    // With a null type nothing is written, and the result is an empty string, not nil.
    std::ostringstream out;
    if (type) type->outputValue(out, value, false);
    return newString(thread, out.str());
}

void* parameter_default_value_as_string(const Node& node, Thread& thread)
{
    const auto* parameter = static_cast<const ParameterVariable*>(nonNil(node, thread));
    // Nil means that there is no default, which keeps it apart from a default that prints as empty
    // text.
    if (!parameter->hasDefault()) return nullptr;
    return printedValue(thread, parameter->storageClass(), parameter->defaultValue());
}

void* symbolic_constant_value_as_string(const Node& node, Thread& thread)
{
    // Unchecked like the other typed handles: symbolic_constant_from_symbol has tested the kind
    // before a script holds such a handle.
    const auto* constant = static_cast<const SymbolicConstant*>(nonNil(node, thread));
    return printedValue(thread, constant->type(), constant->value());
}

// Every function of that name along the function overloads from the first
// Function of the chain, when it is named as `wanted`.
void appendNamed(std::vector<const void*>& out, Symbol* head, Name wanted)
{
    for (Symbol* s = head; s; s = s->nextOverload())
        if (auto* function = dynamic_cast<Function*>(s))
        {
            // Starts from the first function overload, which may lie before the one found, so none
            // is missed. Functions reached this way under another name are left out.
            for (Function* f = function->firstFunctionOverload(); f; f = f->nextFunctionOverload())
                if (f->name() == wanted) out.push_back(f);
            // One pass has covered all the function overloads. Going on would meet the next
            // function and start over: two overloads would be listed four times.
            return;
        }
}

// Collects the functions and variables that describe how a type is built. A class gives its member
// variables and the functions that bear its name, a union gives at most one function per tag, and
// any other type gives two empty lists.
void* type_structure_info(const Node& node, Thread& thread)
{
    Symbol* type = nonNil(node, thread);
    std::vector<const void*> functions;
    std::vector<const void*> variables;
    if (auto* c = dynamic_cast<Class*>(type))
    {
        for (const MemberVariable* member : c->memberVariables())
            variables.push_back(member);
        // Looks for functions named like the class in the class itself, then in the scope around
        // it. The order of the result follows these two searches.
        appendNamed(functions, c->findSymbol(c->name()), c->name());
        if (c->scope()) appendNamed(functions, c->scope()->findSymbol(c->name()), c->name());
    }
    else if (const auto* u = dynamic_cast<VariantType*>(type))
    {
        // Goes through each overload of each entry, because a tag may share its name with other
        // symbols and need not be the head of its chain.
        if (const SymbolTable* table = u->table())
            for (unsigned bucket = 0; bucket < table->size(); ++bucket)
                for (auto* entry = table->bucket(bucket); entry; entry = entry->next)
                    for (Symbol* s = entry->value; s; s = s->nextOverload())
                        if (auto* tag = dynamic_cast<VariantTagType*>(s))
                            for (Symbol* f = tag->findSymbol(tag->name()); f; f = f->nextOverload())
                                if (dynamic_cast<Function*>(f))
                                {
                                    functions.push_back(f);
                                    // Only the first function named like the tag inside the tag is
                                    // taken, so its further overloads do not appear. A tag without
                                    // such a function adds nothing.
                                    break;
                                }
    }
    const auto* tuple = static_cast<const TupleType*>(resultType(node));
    ClassInstance* functionList = pointerList(thread, tuple->elements()[0], functions);
    ClassInstance* variableList = pointerList(thread, tuple->elements()[1], variables);
    ClassInstance* result = ClassInstance::allocate(tuple);
    if (!result) throw BadInternalListCallException(nullptr);
    // Functions go into field 0 and variables into field 1, the order in which the declared result
    // names them.
    std::memcpy(tuple->fieldPointer(result, 0), &functionList, sizeof functionList);
    std::memcpy(tuple->fieldPointer(result, 1), &variableList, sizeof variableList);
    return result;
}

bool symbol_equals(const Node& node, Thread& thread)
{
    // Evaluated in its own statement so that the left operand surely runs first; C++ leaves the
    // order open for two calls within one comparison. The handles are compared as pointers, so two
    // nil handles are equal and no exception is raised.
    Symbol* a = handle(node, 0, thread);
    return a == handle(node, 1, thread);
}

bool symbol_nequals(const Node& node, Thread& thread) { return !symbol_equals(node, thread); }

} // namespace

void RuntimeFunctions::declareSymbolFunctions(Declarations& d)
{
    Context* c = d.context();
    // Every function declared here takes exactly one argument without a default. The type texts
    // are resolved by name, so the handle and composite types must already exist, as
    // RuntimeModule::load arranges.
    auto one = [&](const char* name, NodeFunc func, unsigned attributes, const char* result, const char* parameter,
                   const char* type) {
        d.withParameters(name, func, attributes, result, new ParameterVariable(c, parameter, type, 3));
    };
    const char* symbol = "runtime.symbol";
    const char* string = "string";
    one("symbol_from_name", nodeFunc<void*>(symbol_from_name), 0, symbol, "name", "runtime.name");
    one("symbol_is_nil", nodeFunc<bool>(symbol_is_nil), 0, "bool", "sym", symbol);
    one("symbol_is_type", nodeFunc<bool>(symbolIs<Type>), 0, "bool", "sym", symbol);
    one("symbol_is_module", nodeFunc<bool>(symbolIs<Module>), 0, "bool", "sym", symbol);
    one("symbol_is_symbolic_constant", nodeFunc<bool>(symbolIs<SymbolicConstant>), 0, "bool", "sym", symbol);
    one("symbol_is_function", nodeFunc<bool>(symbolIs<Function>), 0, "bool", "sym", symbol);
    one("symbol_is_method", nodeFunc<bool>(symbolIs<MemberFunction>), 0, "bool", "sym", symbol);
    one("symbol_is_parameter", nodeFunc<bool>(symbolIs<ParameterVariable>), 0, "bool", "sym", symbol);
    one("symbol_is_type_modifier", nodeFunc<bool>(symbolIs<TypeModifier>), 0, "bool", "sym", symbol);
    one("symbol_is_variable", nodeFunc<bool>(symbolIs<Variable>), 0, "bool", "sym", symbol);
    // One evaluator serves all five conversions below, since they change only the static type. The
    // four named "symbol" are overloads told apart by their parameter type.
    const NodeFunc cast = nodeFunc<void*>(cast_to_symbol);
    one("symbol", cast, 0x68, symbol, "typ", "runtime.type_symbol");
    one("symbol", cast, 0x68, symbol, "func", "runtime.function_symbol");
    one("symbol", cast, 0x68, symbol, "func", "runtime.parameter_symbol");
    one("symbol", cast, 0x68, symbol, "func", "runtime.variable_symbol");
    one("variable_symbol", cast, 0x68, "runtime.variable_symbol", "func", "runtime.parameter_symbol");
    // Going from a general handle to a narrower one can fail, so these conversions use the checked
    // convertTo instead of the plain cast.
    one("type_from_symbol", nodeFunc<void*>(convertTo<Type>), 0, "runtime.type_symbol", "sym", symbol);
    one("function_from_symbol", nodeFunc<void*>(convertTo<Function>), 0, "runtime.function_symbol", "sym", symbol);
    one("parameter_from_symbol", nodeFunc<void*>(convertTo<ParameterVariable>), 0, "runtime.parameter_symbol",
        "sym", symbol);
    one("symbol_scope", nodeFunc<void*>(symbol_scope), 0, symbol, "sym", symbol);
    one("symbol_symbols_in_scope", nodeFunc<void*>(symbol_symbols_in_scope), 0, "[runtime.symbol]", "sym", symbol);
    one("symbol_name", nodeFunc<void*>(symbol_name), 0, string, "sym", symbol);
    one("symbol_fully_qualified_name", nodeFunc<void*>(symbol_fully_qualified_name), 0, string, "sym", symbol);
    one("symbol_documentation", nodeFunc<void*>(symbol_documentation), 0, string, "sym", symbol);
    one("symbol_overloaded_symbols", nodeFunc<void*>(symbol_overloaded_symbols), 0, "[runtime.symbol]", "sym",
        symbol);
    one("function_type", nodeFunc<void*>(function_type), 0, "runtime.type_symbol", "func", "runtime.function_symbol");
    // The tuple text fixes the field order that function_signature writes by number, and load()
    // creates the same composite type. All three places have to agree.
    one("function_signature", nodeFunc<void*>(function_signature), 0,
        "(runtime.type_symbol,[runtime.type_symbol],[runtime.parameter_symbol])", "func", "runtime.function_symbol");
    one("variable_from_symbol", nodeFunc<void*>(convertTo<Variable>), 0, "runtime.variable_symbol", "sym", symbol);
    one("variable_type", nodeFunc<void*>(variable_type), 0, "runtime.type_symbol", "sym", "runtime.variable_symbol");
    one("parameter_default_value_as_string", nodeFunc<void*>(parameter_default_value_as_string), 0, string, "sym",
        "runtime.parameter_symbol");
    const char* typeSymbol = "runtime.type_symbol";
    // These tests take a type handle, so a script holding a plain symbol goes through
    // type_from_symbol first, which raises for anything that is not a type.
    one("type_is_union", nodeFunc<bool>(symbolIs<VariantType>), 0, "bool", "sym", typeSymbol);
    one("type_is_class", nodeFunc<bool>(symbolIs<Class>), 0, "bool", "sym", typeSymbol);
    one("type_is_interface", nodeFunc<bool>(symbolIs<Interface>), 0, "bool", "sym", typeSymbol);
    one("type_is_opaque", nodeFunc<bool>(symbolIs<OpaqueType>), 0, "bool", "sym", typeSymbol);
    one("type_is_union_tag", nodeFunc<bool>(symbolIs<VariantTagType>), 0, "bool", "sym", typeSymbol);
    one("type_is_reference_type", nodeFunc<bool>(symbolIs<ReferenceType>), 0, "bool", "sym", typeSymbol);
    // The tuple order, functions before variables, is the one type_structure_info fills by field
    // number.
    one("type_structure_info", nodeFunc<void*>(type_structure_info), 0,
        "([runtime.function_symbol],[runtime.variable_symbol])", "sym", typeSymbol);
    one("symbolic_constant_from_symbol", nodeFunc<void*>(convertTo<SymbolicConstant>), 0, "runtime.symbolic_constant",
        "sym", symbol);
    one("symbolic_constant_value_as_string", nodeFunc<void*>(symbolic_constant_value_as_string), 0, string, "sym",
        "runtime.symbolic_constant");
}

void RuntimeFunctions::declareSymbolOperators(Declarations& d)
{
    // Both operands are plain symbol handles. Unlike the queries, these operators accept nil on
    // either side, so a script may compare a handle with nil.
    d.function("==", nodeFunc<bool>(symbol_equals), 0x65, "bool", {"runtime.symbol", "runtime.symbol"});
    d.function("!=", nodeFunc<bool>(symbol_nequals), 0x65, "bool", {"runtime.symbol", "runtime.symbol"});
}

} // namespace Qz
