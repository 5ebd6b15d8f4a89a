/*
 * Implements the language's boolean on two paths: node functions, which receive unevaluated
 * argument nodes, and compiled twins, which receive finished values. `load` joins them by
 * declaring each operator with both, while the loop and branch functions get a node function only.
 * A value travels as the `_bool` member of a Value, as raw bytes of a bool in memory, or inside a
 * BoolObject on the collected heap.
 */
#include "exec/BoolType.h"

#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "exec/BaseFunctions.h"
#include "exec/ControlFlow.h"
#include "exec/Exception.h"
#include "exec/ExceptionType.h"
#include "exec/GarbageCollector.h"
#include "exec/MachineReps.h"
#include "exec/Object.h"
#include "exec/QzProcess.h"

#include <cstring>
#include <new>
#include <ostream>

namespace Qz {

namespace {

using F = Function;

// An object of the bool type: its type word, then its value.
struct BoolObject : Object
{
    explicit BoolObject(const Type* type) : Object(type) {}
    // A fresh object thus holds the same value that the language's `bool()` yields.
    bool value = false;
};

// A compiled twin as the declaration list carries it.
template <typename R, typename... Args>
intptr_t twin(R (*f)(Args...))
{
    // The first cast gives every twin one common pointer type, the second makes it an integer for
    // the declaration list. The real signature is lost on the way, so whoever calls the twin must
    // cast back to exactly that signature.
    return reinterpret_cast<intptr_t>(reinterpret_cast<F::CompiledFunction>(f));
}

} // namespace

BoolType::BoolType(Context* context) : PrimitiveType(context, "bool", BoolRep::_rep) {}

Object* BoolType::newObject() const
{
    // An atomic block is one the collector does not scan, so the type pointer stored in it does
    // not keep the type alive. The null test must precede the placement new, which may not
    // construct at a null address.
    void* block = GarbageCollector::allocateAtomic(sizeof(BoolObject));
    if (!block) throw std::bad_alloc();
    return new (block) BoolObject(this);
}

Value BoolType::nodeEval(const Node* node, Thread& thread) const
{
    Value v;
    // Only `_bool` is set, so a reader must take that member and no other.
    v._bool = node->evalAs<bool>(thread);
    return v;
}

void BoolType::nodeEval(void* out, const Node* node, Thread& thread) const
{
    const bool value = node->evalAs<bool>(thread);
    // Exactly `sizeof(bool)` bytes are written; in a wider slot the bytes after them keep their
    // old content.
    std::memcpy(out, &value, sizeof value);
}

void BoolType::outputValue(std::ostream& out, const Value& value, bool) const
{
    out << (value._bool ? "true" : "false");
}

void BoolType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState&) const
{
    bool value = false;
    // A null pointer prints as "false" instead of being read.
    if (valuePointer) std::memcpy(&value, valuePointer, sizeof value);
    out << (value ? "true" : "false");
}

void BoolType::load()
{
    using namespace ControlFlow;
    Context* c = context();
    // The reference type is made and added before the functions, because their signatures name it
    // by its qualified name.
    auto* reference = new ReferenceType(c, "bool&", this);
    addSymbol(reference);
    // `b` and `r` point into these two strings, so they are valid only until `load` returns.
    const std::string self = fullyQualifiedName().str();
    const std::string ref = reference->fullyQualifiedName().str();
    const char* b = self.c_str();
    const char* r = ref.c_str();
    const char* any = "?";
    const char* object = "?non_primitive_or_nil";
    // Appends the end mark, so no declaration below can forget it. For "!" the list becomes
    // DeclReturn, b, DeclArgs, b, DeclCompiled, the twin, DeclEnd.
    auto declare = [&](const char* name, NodeFunc func, unsigned attributes, auto... items) {
        addSymbol(new Function(c, name, func, attributes, items..., F::DeclEnd));
    };
    declare("bool", nodeFunc(defaultBool), 0x8060, F::DeclReturn, b, F::DeclCompiled, twin(__C_bool_bool));
    declare("bool", nodeFunc(ControlFlow::dereference), 0x8068, F::DeclReturn, b, F::DeclArgs, r, F::DeclCompiled,
            twin(__C_bool_boolAmp_));
    declare("=", nodeFunc(ControlFlow::assign), 0x8003, F::DeclReturn, r, F::DeclArgs, r, b, F::DeclCompiled,
            twin(__C_EQ__boolAmp__boolAmp__bool));
    declare("!", nodeFunc(logicalNot), 0x8061, F::DeclReturn, b, F::DeclArgs, b, F::DeclCompiled,
            twin(__C_Bang__bool_bool));
    declare("&&", nodeFunc(logicalAnd), 0x8061, F::DeclReturn, b, F::DeclArgs, b, b, F::DeclCompiled,
            twin(__C_Amp_Amp__bool_bool_bool));
    declare("||", nodeFunc(logicalOr), 0x8061, F::DeclReturn, b, F::DeclArgs, b, b, F::DeclCompiled,
            twin(__C_Pipe_Pipe__bool_bool_bool));
    declare("?:", nodeFunc(conditionalExpr), 0x61, F::DeclReturn, b, F::DeclArgs, b, b, b, F::DeclCompiled,
            twin(__C_QMark_Colon__bool_bool_bool));
    // The two forms share a name and differ in argument count: two without an else branch, three
    // with one.
    declare("__if", nodeFunc(ifThen), 0, F::DeclReturn, "void", F::DeclArgs, b, any);
    declare("__if", nodeFunc(ifThenElse), 0, F::DeclReturn, "void", F::DeclArgs, b, any, any);
    // Only the second argument, the condition, has to be a bool.
    declare("__for", nodeFunc(forLoop), 0, F::DeclReturn, "void", F::DeclArgs, any, b, any, any);
    declare("__repeat", nodeFunc(repeatLoop), 0, F::DeclReturn, "void", F::DeclArgs, "int", any);
    // The `__for_each` overloads differ in their second argument: list, dynamic array or fixed
    // array. `__for_index` is declared for the two array kinds, not for lists.
    declare("__for_each", nodeFunc(forEachList), 0, F::DeclReturn, "void", F::DeclArgs, "?reference", "?list", any);
    declare("__for_each", nodeFunc(forEachDynamicArray), 0, F::DeclReturn, "void", F::DeclArgs, "?reference",
            "?dyn_array", any);
    declare("__for_index", nodeFunc(forIndexDynamicArray), 0, F::DeclReturn, "void", F::DeclArgs, "?reference",
            "?dyn_array", any);
    declare("__for_each", nodeFunc(forEachFixedArray), 0, F::DeclReturn, "void", F::DeclArgs, "?reference",
            "?fixed_array", any);
    declare("__for_index", nodeFunc(forIndexFixedArray), 0, F::DeclReturn, "void", F::DeclArgs, "?reference",
            "?fixed_array", any);
    declare("__while", nodeFunc(whileLoop), 0, F::DeclReturn, "void", F::DeclArgs, b, any);
    // The body comes first and the condition second, the reverse of `__while`.
    declare("__do_while", nodeFunc(doWhileLoop), 0, F::DeclReturn, "void", F::DeclArgs, any, b);
    declare("__break", nodeFunc(breakLoop), 0, F::DeclReturn, "void");
    declare("__continue", nodeFunc(continueLoop), 0, F::DeclReturn, "void");
    declare("assert", nodeFunc(assertion), 0x8000, F::DeclReturn, "void", F::DeclArgs, b, F::DeclCompiled,
            twin(__C_assert_void_bool));
    // Identity is declared here although its arguments are not bools; its result is one.
    declare("eq", nodeFunc(BaseFunctions::eq), 0x8065, F::DeclReturn, b, F::DeclArgs, object, object, F::DeclCompiled,
            twin(__C_eq_QMark_non_primitive_or_nil_QMark_non_primitive_or_nil));
    declare("neq", nodeFunc(BaseFunctions::neq), 0x8065, F::DeclReturn, b, F::DeclArgs, object, object, F::DeclCompiled,
            twin(__C_neq_QMark_non_primitive_or_nil_QMark_non_primitive_or_nil));
}

bool __C_bool_bool() { return false; }
bool __C_bool_boolAmp_(bool* reference) { return *reference; }
bool* __C_EQ__boolAmp__boolAmp__bool(bool* reference, bool value)
{
    *reference = value;
    // Returning the reference matches the declared result, so an assignment can itself serve as a
    // reference.
    return reference;
}
bool __C_Bang__bool_bool(bool value) { return !value; }
bool __C_Amp_Amp__bool_bool_bool(bool first, bool second) { return first && second; }
bool __C_Pipe_Pipe__bool_bool_bool(bool first, bool second) { return first || second; }
// Both alternatives were evaluated before the call; this only picks one of the two values.
bool __C_QMark_Colon__bool_bool_bool(bool condition, bool chosen, bool other) { return condition ? chosen : other; }
void __C_assert_void_bool(Thread& thread, bool value)
{
    if (!value) throw_assertion_failure(thread, "");
}
bool __C_eq_QMark_non_primitive_or_nil_QMark_non_primitive_or_nil(void* first, void* second)
{
    return first == second;
}
bool __C_neq_QMark_non_primitive_or_nil_QMark_non_primitive_or_nil(void* first, void* second)
{
    return first != second;
}

void throw_assertion_failure(Thread& thread, const std::string& text)
{
    const std::string message = "Assertion failed: " + text;
    // The language's exception object is put on the thread before the C++ exception leaves, so it
    // is there for whoever catches that. Without an exception class `thread.exception` keeps its
    // earlier value, and only the ProgramException carries the message.
    if (const Class* exceptionClass = thread.process->context->exceptionClass())
        thread.exception = ExceptionType::newException(exceptionClass, message);
    throw ProgramException(thread, message, nullptr);
}

} // namespace Qz
