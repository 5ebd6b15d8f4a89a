#ifndef QZ_EXEC_MACHINEREP_H
#define QZ_EXEC_MACHINEREP_H

#include "core/Name.h"
#include "exec/Blocks.h"
#include "exec/Calls.h"
#include "exec/Collector.h"
#include "exec/Node.h"
#include "exec/Variants.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Qz {

// How the values of one kind are held (size, alignments, elements) and the
// table of node functions whose native result is that kind. The compiler and
// the types take the node function they need from the representation of the
// type concerned, so no node dispatches on value kinds while it runs.
//
// Each representation lives in a collector block of its own, made once by the
// GenericMachine; deleting one releases its texts and leaves the block to the
// collector.
class MachineRep
{
  public:
    using Registry = std::vector<MachineRep*, GCAllocator<MachineRep*>>;

    // A scalar representation: its own element, width 1.
    MachineRep(const char* repName, const char* repCode);
    // A representation of `repWidth` elements of the representation `element`.
    MachineRep(const char* repName, const char* repCode, MachineRep* element, size_t repWidth);
    virtual ~MachineRep();
    MachineRep(const MachineRep&) = delete;
    MachineRep& operator=(const MachineRep&) = delete;

    static void* operator new(size_t bytes);
    static void operator delete(void*) {}

    // The native value inside the cell (the cell's own address); null for void.
    virtual void* valuePointer(Value& value) const = 0;
    virtual const void* valuePointer(const Value& value) const = 0;
    // A cell whose first `size` bytes are copied from storage; the rest is not part of the value.
    virtual Value value(void* storage) const = 0;

    // Destroys every representation of the registry and empties it.
    static void deleteAll();

    // The address of the field of the class instance that argument 0 yields:
    // the one function every representation holds in referenceClassMember.
    static void* sharedReferenceClassMember(const Node& node, Thread& thread);

    // Every representation constructed, in construction order.
    static Registry _allReps;

    MachineRep* elementRep;
    uint64_t width;
    GCString code;
    // A field of this kind starts at the next multiple of it.
    uint64_t fieldAlignment;
    // Reported only; never used for layout.
    uint64_t naturalAlignment;
    uint64_t size;

    NodeFunc constant = nullptr;
    NodeFunc referenceStack = nullptr;
    NodeFunc dereferenceStack = nullptr;
    NodeFunc referenceGlobal = nullptr;
    NodeFunc dereferenceGlobal = nullptr;
    NodeFunc referenceMember = nullptr;
    NodeFunc dereferenceMember = nullptr;
    NodeFunc extractMember = nullptr;
    NodeFunc dereferenceClassMember = nullptr;
    NodeFunc referenceClassMember = nullptr;
    NodeFunc callMethod = nullptr;
    NodeFunc invokeInterface = nullptr;
    NodeFunc frameBlock = nullptr;
    NodeFunc simpleBlock = nullptr;
    NodeFunc patternBlock = nullptr;
    NodeFunc functionActivationFunc = nullptr;
    NodeFunc functionReturnFunc = nullptr;
    NodeFunc dynamicActivation = nullptr;
    NodeFunc tailFuse = nullptr;
    NodeFunc variantConstructor = nullptr;
    NodeFunc unpackVariant = nullptr;
    // Runs a node of this kind for what it does, dropping its value: a loop
    // chooses it once for its body instead of asking the body's type each time.
    using Runner = void (*)(const Node& node, Thread& thread);
    Runner run = nullptr;

    GCString name;

  protected:
    template <typename T>
    static void runAs(const Node& node, Thread& thread)
    {
        node.evalAs<T>(thread);
    }
    // The call, activation and return slots, for results of native type T.
    template <typename T>
    void fillCallSlots()
    {
        callMethod = nodeFunc<T>(&Calls<T>::callMethod);
        invokeInterface = nodeFunc<T>(&Calls<T>::invokeInterface);
        functionActivationFunc = nodeFunc<T>(&Calls<T>::functionActivationFunc);
        functionReturnFunc = nodeFunc<T>(&Calls<T>::functionReturnFunc);
        dynamicActivation = nodeFunc<T>(&Calls<T>::dynamicActivation);
        tailFuse = nodeFunc<void>(&Qz::tailFuse);
    }
    // The statement-list slots, for results of native type T.
    template <typename T>
    void fillBlockSlots()
    {
        simpleBlock = nodeFunc<T>(&Blocks<T>::simpleBlock);
        frameBlock = nodeFunc<T>(&Blocks<T>::frameBlock);
        patternBlock = nodeFunc<T>(&Blocks<T>::patternBlock);
        run = &runAs<T>;
    }
    // The union slots, for payloads of native type T.
    template <typename T>
    void fillVariantSlots()
    {
        variantConstructor = nodeFunc<void*>(&Variants<T>::variantConstructor);
        unpackVariant = nodeFunc<T>(&Variants<T>::unpackVariant);
    }
};

} // namespace Qz

#endif
