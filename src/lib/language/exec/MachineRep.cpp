/*
 * Constructs representations into a shared registry and destroys them from there.
 */
#include "exec/MachineRep.h"

#include "exec/ValueAccess.h"

#include <new>

namespace Qz {

MachineRep::Registry MachineRep::_allReps;

// Passes a null element first, then points the representation at itself.
MachineRep::MachineRep(const char* repName, const char* repCode) : MachineRep(repName, repCode, nullptr, 1)
{
    elementRep = this;
}

MachineRep::MachineRep(const char* repName, const char* repCode, MachineRep* element, size_t repWidth)
    : elementRep(element), width(repWidth), code(repCode), fieldAlignment(0), naturalAlignment(0), size(0),
      referenceClassMember(nodeFunc<void*>(sharedReferenceClassMember)), name(repName)
{
    // Registered before the derived constructor fills in size, alignments and the remaining slots.
    _allReps.push_back(this);
}

MachineRep::~MachineRep() = default;

void* MachineRep::operator new(size_t bytes)
{
    // Collected memory is scanned, so pointers held in a representation keep their targets alive.
    void* p = GC_MALLOC(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

void MachineRep::deleteAll()
{
    for (MachineRep* rep : _allReps)
        delete rep;
    // Drops the dangling pointers, so a later set starts from an empty registry.
    _allReps.clear();
}

void* MachineRep::sharedReferenceClassMember(const Node& node, Thread& thread)
{
    return ValueAccess::classField(node, thread);
}

} // namespace Qz
