#ifndef QZ_EXEC_NATIVEREP_H
#define QZ_EXEC_NATIVEREP_H

#include "exec/MachineRep.h"
#include "exec/ValueAccess.h"
#include "exec/Vector.h"

#include <cstring>

namespace Qz {

// A representation whose values are one native value of type T in the first
// sizeof(T) bytes of a cell, with the value-access node functions for T. Self
// is the concrete representation, which publishes itself in _rep.
template <typename Self, typename T>
class NativeRep : public MachineRep
{
  public:
    void* valuePointer(Value& value) const override { return &value; }
    const void* valuePointer(const Value& value) const override { return &value; }
    Value value(void* storage) const override
    {
        Value v;
        std::memcpy(v._bytes, storage, sizeof(T));
        return v;
    }

    static T constant(const Node& node, Thread&)
    {
        return ValueAccess::load<T>(&static_cast<const DataNode&>(node).data);
    }
    static void* referenceStack(const Node& node, Thread& thread) { return ValueAccess::stackCell(node, thread); }
    static T dereferenceStack(const Node& node, Thread& thread)
    {
        return ValueAccess::load<T>(ValueAccess::stackCell(node, thread));
    }
    static void* referenceGlobal(const Node& node, Thread& thread) { return ValueAccess::globalCell(node, thread); }
    static T dereferenceGlobal(const Node& node, Thread& thread)
    {
        return ValueAccess::load<T>(ValueAccess::globalCell(node, thread));
    }
    static T dereferenceClassMember(const Node& node, Thread& thread)
    {
        return ValueAccess::load<T>(ValueAccess::classField(node, thread));
    }

    // The instance, seen as a representation (whose slots the node functions
    // above would hide); null while none exists.
    static MachineRep* _rep;

  protected:
    // A scalar kind; fields of it align to `alignment`.
    NativeRep(const char* repName, const char* repCode, uint64_t alignment = alignof(T))
        : MachineRep(repName, repCode)
    {
        fill(alignment);
    }
    // A kind of `repWidth` elements of `element`.
    NativeRep(const char* repName, const char* repCode, MachineRep* element, size_t repWidth, uint64_t alignment)
        : MachineRep(repName, repCode, element, repWidth)
    {
        fill(alignment);
    }
    ~NativeRep() override { _rep = nullptr; }

  private:
    void fill(uint64_t alignment)
    {
        size = sizeof(T);
        fieldAlignment = alignment;
        naturalAlignment = alignof(T);
        MachineRep::constant = nodeFunc<T>(&NativeRep::constant);
        MachineRep::referenceStack = nodeFunc<void*>(&NativeRep::referenceStack);
        MachineRep::dereferenceStack = nodeFunc<T>(&NativeRep::dereferenceStack);
        MachineRep::referenceGlobal = nodeFunc<void*>(&NativeRep::referenceGlobal);
        MachineRep::dereferenceGlobal = nodeFunc<T>(&NativeRep::dereferenceGlobal);
        MachineRep::dereferenceClassMember = nodeFunc<T>(&NativeRep::dereferenceClassMember);
        MachineRep::template fillCallSlots<T>();
        MachineRep::template fillBlockSlots<T>();
        MachineRep::template fillVariantSlots<T>();
    }
};

// A vector of N floats, with the element access of vector members.
template <typename Self, int N>
class VectorRep : public NativeRep<Self, Vector<float, N>>
{
  public:
    static float* referenceMember(const Node& node, Thread& thread) { return ValueAccess::vectorElement(node, thread); }
    static float dereferenceMember(const Node& node, Thread& thread)
    {
        return ValueAccess::load<float>(ValueAccess::vectorElement(node, thread));
    }
    static float extractMember(const Node& node, Thread& thread)
    {
        return node.arg(0)->evalAs<Vector<float, N>>(thread)[ValueAccess::addressOf(node)];
    }

  protected:
    VectorRep(const char* repName, const char* repCode, MachineRep* element)
        : NativeRep<Self, Vector<float, N>>(repName, repCode, element, N, alignof(float))
    {
        MachineRep::referenceMember = nodeFunc<float*>(&VectorRep::referenceMember);
        MachineRep::dereferenceMember = nodeFunc<float>(&VectorRep::dereferenceMember);
        MachineRep::extractMember = nodeFunc<float>(&VectorRep::extractMember);
    }
};

} // namespace Qz

#endif
