#ifndef QZ_CORE_TYPE_H
#define QZ_CORE_TYPE_H

#include "core/Bindings.h"
#include "core/Symbol.h"
#include "exec/Value.h"

#include <ios>
#include <set>

namespace Qz {

class MachineRep;
class Object;
namespace Archive {
class Reader;
class Writer;
} // namespace Archive
class ReferenceType;
class Thread;

// A symbol that describes values: their machine representation, how they are
// evaluated out of a node, matched, printed and laid out.
class Type : public Symbol
{
  public:
    enum TypeFlags : uint16_t
    {
        PatternFlag = 0x1,
        TypeVariableFlag = 0x2,
        UnresolvedFlag = 0x4,
        ReferenceFlag = 0x8,
        PrimitiveFlag = 0x10,
        ContainerFlag1 = 0x40,
        ContainerFlag2 = 0x80,
        ContainerFlag3 = 0x100,
        ArchivableFlag = 0x200,
        DefaultFlag = 0x400,
        AtomicFlag = 0x800,
        MutableObjectFlag = 0x1000,
    };

    // The state of one printing pass.
    struct ValueOutputState
    {
        ValueOutputState(std::ostream& out, bool flag);

        bool flag;
        std::set<const void*> printed;
        std::streamoff start;
    };

    Type(Context* context, const char* name, const MachineRep* rep);
    Type(Context* context, const MachineRep* rep);

    // Symbol slots.
    const Type* nodeReturnType(const Node* node) const override;
    void output(std::ostream& out) const override;
    void outputNode(std::ostream& out, const Node* node) const override;

    virtual Object* newObject() const = 0;
    virtual size_t objectSize() const;
    virtual Value nodeEval(const Node* node, Thread& thread) const = 0;
    virtual void nodeEval(void* out, const Node* node, Thread& thread) const = 0;
    virtual void deleteObject(Object* object) const;
    virtual bool match(const Type* t) const;
    virtual int match(const Type* t, Bindings& bindings) const;
    virtual void outputValue(std::ostream& out, const Value& value, bool flag) const;
    virtual void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const;
    virtual const Type* fieldType(size_t index) const;
    virtual void* fieldPointer(Object* object, size_t index) const;
    virtual const void* fieldPointer(const Object* object, size_t index) const;
    virtual void constructInstance(void* storage) const;
    virtual void copyInstance(void* from, void* to) const;
    // The archive payload of the value at `valuePointer`, which for types of
    // objects points to the object's reference: inline values as their raw
    // bytes, objects field by field with object ids for object fields.
    // deserialize fills a fresh value or object from the payload, leaving
    // object ids where objects belong; reconstitute replaces those ids once
    // every object of the archive exists.
    virtual void serialize(Archive::Writer& writer, const void* valuePointer) const;
    virtual void deserialize(Archive::Reader& reader, void* valuePointer) const;
    virtual void reconstitute(Archive::Reader& reader, Object* object) const;

    // Prints the value stored at the pointer through outputValueRecursive.
    void outputValue(std::ostream& out, void* valuePointer, bool flag) const;

    // A node function that yields the constant payload of a data node.
    static Value dataNodeReturnValue(const Node& node, Thread& thread);

    const MachineRep* machineRep() const { return m_machineRep; }
    ReferenceType* referenceType() const { return m_referenceType; }
    uint16_t typeFlags() const { return m_typeFlags; }
    bool isPrimitive() const { return (m_typeFlags & PrimitiveFlag) != 0; }
    bool isPattern() const { return (m_typeFlags & PatternFlag) != 0; }
    bool isReferenceType() const { return (m_typeFlags & ReferenceFlag) != 0; }
    bool isTypeVariable() const { return (m_typeFlags & TypeVariableFlag) != 0; }
    bool isArchivable() const { return (m_typeFlags & ArchivableFlag) != 0; }

    // Every type a possibly dotted name denotes from the context's global module.
    static void typesNamed(const Context* context, Name name, std::vector<const Type*>& out);

  protected:
    // The nodeEval of types whose values are object pointers.
    static Value evalPointer(const Node* node, Thread& thread);
    static void evalPointer(void* out, const Node* node, Thread& thread);

    void setTypeFlags(uint16_t flags) { m_typeFlags |= flags; }
    void clearTypeFlags(uint16_t flags) { m_typeFlags &= uint16_t(~flags); }
    void setReferenceType(ReferenceType* type) { m_referenceType = type; }

  private:
    friend class ReferenceType;

    void initType(const MachineRep* rep);

    ReferenceType* m_referenceType;
    const MachineRep* m_machineRep;
    uint16_t m_typeFlags;
};

// A type whose values are stored in the value itself and in fields.
class PrimitiveType : public Type
{
  public:
    PrimitiveType(Context* context, const char* name, const MachineRep* rep);

    size_t objectSize() const override;
    void constructInstance(void* storage) const override;
    void copyInstance(void* from, void* to) const override;
};

} // namespace Qz

#endif
