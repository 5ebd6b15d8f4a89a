#ifndef QZ_EXEC_BOOLTYPE_H
#define QZ_EXEC_BOOLTYPE_H

#include "core/Type.h"

#include <string>

namespace Qz {

// The language's "bool". Loading it declares, in its own scope, its
// operators with their compiled twins and the functions in which the
// compiler expresses conditionals, loops, break, continue and assert.
class BoolType : public PrimitiveType
{
  public:
    explicit BoolType(Context* context);

    // A type word followed by false.
    Object* newObject() const override;
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    using Type::outputValue;
    // "true" or "false".
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    void load() override;
};

// The compiled twins: the operators on evaluated arguments (both sides of
// && and || included). The assert twin fails with an empty expression text.
bool __C_bool_bool();
bool __C_bool_boolAmp_(bool* reference);
bool* __C_EQ__boolAmp__boolAmp__bool(bool* reference, bool value);
bool __C_Bang__bool_bool(bool value);
bool __C_Amp_Amp__bool_bool_bool(bool first, bool second);
bool __C_Pipe_Pipe__bool_bool_bool(bool first, bool second);
bool __C_QMark_Colon__bool_bool_bool(bool condition, bool chosen, bool other);
void __C_assert_void_bool(Thread& thread, bool value);
bool __C_eq_QMark_non_primitive_or_nil_QMark_non_primitive_or_nil(void* first, void* second);
bool __C_neq_QMark_non_primitive_or_nil_QMark_non_primitive_or_nil(void* first, void* second);

// A failed assertion: an exception object of the context's exception class
// with "Assertion failed: " and the text becomes the thread's current
// exception, and a ProgramException with the same message leaves.
[[noreturn]] void throw_assertion_failure(Thread& thread, const std::string& text);

} // namespace Qz

#endif
