#include "core/ClassInstance.h"

#include "core/Class.h"
#include "core/Context.h"
#include "core/Variable.h"
#include "exec/Exception.h"
#include "exec/GarbageCollector.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"

#include <cstring>
#include <new>

namespace Qz {

namespace {

char* fieldsOf(ClassInstance* instance) { return reinterpret_cast<char*>(instance) + sizeof(void*); }

} // namespace

const Class* ClassInstance::classNamed(Thread& thread, const char* className)
{
    Context* context = thread.process->context;
    const Symbol* head = context->globalModule()->findSymbolByQualifiedName(context->internName(className), true);
    for (const Symbol* s = head; s; s = s->nextOverload())
        if (const auto* found = dynamic_cast<const Class*>(s)) return found;
    throw UnresolvableSymbolException(nullptr);
}

ClassInstance::ClassInstance(const Class* instanceClass) { initialise(instanceClass); }

ClassInstance::ClassInstance(Thread& thread, const char* className) { initialise(classNamed(thread, className)); }

void ClassInstance::initialise(const Class* instanceClass)
{
    const_cast<Class*>(instanceClass)->freeze();
    type = instanceClass;
    std::memset(fieldsOf(this), 0, instanceClass->fieldsSize());
    for (const InternalTypeMemberVariable* word : instanceClass->internalMembers())
    {
        const Class* base = word->baseClass();
        std::memcpy(fieldsOf(this) + word->offset(), &base, sizeof base);
    }
}

ClassInstance* ClassInstance::allocate(const Class* instanceClass)
{
    const size_t bytes = instanceClass->objectSize();
    void* block = (instanceClass->typeFlags() & Type::AtomicFlag) ? GarbageCollector::allocateAtomic(bytes)
                                                                   : GarbageCollector::allocate(bytes);
    if (!block) throw std::bad_alloc();
    instanceClass->constructInstance(block);
    return static_cast<ClassInstance*>(block);
}

ClassInstance* ClassInstance::allocate(Thread& thread, const char* className)
{
    return allocate(classNamed(thread, className));
}

void ClassInstance::deallocate(ClassInstance* instance) { GarbageCollector::free(instance); }

const Class* ClassInstance::instanceClass() const { return static_cast<const Class*>(type); }

void* ClassInstance::field(size_t index)
{
    return fieldsOf(this) + instanceClass()->memberVariables()[index]->offset();
}

const void* ClassInstance::field(size_t index) const { return const_cast<ClassInstance*>(this)->field(index); }

uint64_t ClassInstance::hash() const
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(this) + sizeof(void*);
    uint64_t h = 0;
    for (size_t i = 0, n = instanceClass()->fieldsSize(); i < n; ++i)
    {
        h = (h << 4) + bytes[i];
        const uint64_t g = h & 0xF0000000;
        h ^= g >> 24;
        h &= ~g;
    }
    return h ^ reinterpret_cast<uintptr_t>(instanceClass());
}

} // namespace Qz
