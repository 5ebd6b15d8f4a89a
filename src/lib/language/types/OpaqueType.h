#ifndef QZ_TYPES_OPAQUETYPE_H
#define QZ_TYPES_OPAQUETYPE_H

#include "core/Type.h"

namespace Qz {

// A named type of native handles: raw pointers that scripts hold, assign,
// choose between with "?:" and print, but cannot look into.
class OpaqueType : public PrimitiveType
{
  public:
    OpaqueType(Context* context, const char* name);

    // The reference type and the dereference into the scope holding the
    // type; "=" and "?:" of the type into the global scope.
    void load() override;
    // A boxed null handle.
    Object* newObject() const override;
    // Only the null handle can be archived: a handle means nothing in another process.
    void serialize(Archive::Writer& writer, const void* valuePointer) const override;
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    using Type::outputValue;
    // "<#name 0x1a2b>".
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;

    // "0x" and the address in lower-case hexadecimal digits, 0x0 for null.
    static void outputAddress(std::ostream& out, const void* address);

    static void* dereference(const Node& node, Thread& thread);
    static void* assign(const Node& node, Thread& thread);
    static void* conditionalExpr(const Node& node, Thread& thread);

  private:
    void print(std::ostream& out, const void* handle) const;
};

// The compiled twins every opaque type shares: they work on plain pointers.
void* __C_Pointer_Pointer_PointerAmp_(void** reference);
void** __C_EQ__PointerAmp__PointerAmp__Pointer(void** reference, void* value);
void* __C_QMark_Colon__bool_Pointer_Pointer(bool condition, void* chosen, void* other);

} // namespace Qz

#endif
