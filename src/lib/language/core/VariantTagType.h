#ifndef QZ_CORE_VARIANTTAGTYPE_H
#define QZ_CORE_VARIANTTAGTYPE_H

#include "core/Type.h"
#include "exec/Node.h"

#include <cstdint>

namespace Qz {

// One alternative of a union, declared inside its VariantType, with a payload
// of one type (none when the payload type is void). Its objects are
// VariantInstances holding the payload inline after the type word.
class VariantTagType : public Type
{
  public:
    VariantTagType(Context* context, const char* name, const Type* payload);

    // The reference type, its conversion and "=" (not for a void payload),
    // the constructor, the tag test and "__unpack".
    void load() override;
    // A node whose symbol is a tag has the union's type.
    const Type* nodeReturnType(const Node* node) const override;

    Object* newObject() const override;
    // The payload's bytes and the type word.
    size_t objectSize() const override;
    Value nodeEval(const Node* node, Thread& thread) const override { return evalPointer(node, thread); }
    void nodeEval(void* out, const Node* node, Thread& thread) const override { evalPointer(out, node, thread); }
    using Type::outputValue;
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    // "Shape.Circle {1.5}"; a tag without payload prints its name only.
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    // Field 0 is the payload.
    const Type* fieldType(size_t index) const override;
    void* fieldPointer(Object* object, size_t index) const override;
    const void* fieldPointer(const Object* object, size_t index) const override;
    // The payload as its own type archives it: a value's bytes, or the
    // object held in place, field by field.
    void serialize(Archive::Writer& writer, const void* valuePointer) const override;
    void deserialize(Archive::Reader& reader, void* valuePointer) const override;
    void reconstitute(Archive::Reader& reader, Object* object) const override;
    void constructInstance(void* storage) const override;
    // The payloads only; each object keeps its own tag.
    void copyInstance(void* from, void* to) const override;

    const Type* representationType() const { return m_payload; }
    int64_t tagNumber() const { return m_tagNumber; }
    // False for a tag whose payload type is void.
    bool hasPayload() const;
    // Given by the union as the tag is added to it.
    void setTagNumber(int64_t number) { m_tagNumber = number; }

    // The tag test: the union object of argument 0 when it has the call's
    // tag; otherwise the enclosing pattern fails. Nil raises "nil argument
    // to function".
    static void* upcast(const Node& node, Thread& thread);

  private:
    const Type* m_payload;
    int64_t m_tagNumber = 0;
};

} // namespace Qz

#endif
