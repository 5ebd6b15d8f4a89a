#include "exec/Object.h"

#include "core/Type.h"

namespace Qz {

Object::ExternalHeap Object::_externalHeap;

// Poisons the type word so a stale use shows; the store is volatile so that
// it is not dropped as a store to an object whose life ends.
Object::~Object() { *const_cast<const Type* volatile*>(&type) = reinterpret_cast<const Type*>(uintptr_t(0xdeadbeef)); }

void Object::typeDelete() { type->deleteObject(this); }

void Object::retainExternal() { ++_externalHeap[this]; }

void Object::releaseExternal()
{
    auto entry = _externalHeap.emplace(this, 0).first;
    if (--entry->second <= 0) _externalHeap.erase(entry);
}

int32_t Object::externalCount(const Object* object)
{
    auto entry = _externalHeap.find(const_cast<Object*>(object));
    return entry == _externalHeap.end() ? 0 : entry->second;
}

} // namespace Qz
