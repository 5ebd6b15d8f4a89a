#ifndef QZ_CORE_CLASSINSTANCE_H
#define QZ_CORE_CLASSINSTANCE_H

#include "exec/Object.h"

#include <cstddef>
#include <cstdint>

namespace Qz {

class Class;
class Thread;

// An object of a class: the type word, then the class's fields. Every way of
// making one writes the hidden words that start the parts of its further
// base classes, so a cast to such a base yields a usable object.
class ClassInstance : public Object
{
  public:
    // The type is set later.
    ClassInstance() = default;
    // Freezes the class when needed and zero-fills the fields.
    explicit ClassInstance(const Class* instanceClass);
    // The same for the class of that qualified name in the global module of
    // the thread's context; UnresolvableSymbolException when there is none.
    ClassInstance(Thread& thread, const char* className);

    // A new object from the current allocation policy: its atomic allocation
    // for a pointer-free class.
    static ClassInstance* allocate(const Class* instanceClass);
    static ClassInstance* allocate(Thread& thread, const char* className);
    static void deallocate(ClassInstance* instance);

    void* field(size_t index);
    const void* field(size_t index) const;
    // Over the field bytes, mixed with the class.
    uint64_t hash() const;

    const Class* instanceClass() const;

    // The first class of that qualified name in the global module of the
    // thread's context; UnresolvableSymbolException when there is none.
    static const Class* classNamed(Thread& thread, const char* className);

  private:
    void initialise(const Class* instanceClass);
};

} // namespace Qz

#endif
