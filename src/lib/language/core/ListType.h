#ifndef QZ_CORE_LISTTYPE_H
#define QZ_CORE_LISTTYPE_H

#include "core/Class.h"
#include "exec/Node.h"

#include <cstdint>

namespace Qz {

class ClassInstance;
class MachineRep;

// The singly linked list of an element type, named "[element]". A list value
// is its first cell, nil when empty; each cell is an instance with the
// fields "value" and "next". The context keeps one per element type in the
// global module.
class ListType : public Class
{
  public:
    ListType(Context* context, const char* name, const Type* element);

    // The reference type, conversion, constructor, "=", "eq", "cons", "tail",
    // "head" and the two fields; then the layout is fixed.
    void load() override;
    // Records where "value" and "next" lie; cells always hold a pointer.
    void freeze() override;
    using Class::match;
    // Another list matches when its element type does.
    int match(const Type* t, Bindings& bindings) const override;
    // "[1, 2, 3]"; a cell met again prints "...ad infinitum..." and ends the list.
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;

    const Type* elementType() const { return m_element; }
    uint64_t valueOffset() const { return m_valueOffset; }
    uint64_t nextOffset() const { return m_nextOffset; }

    // Where a cell of a list of this kind keeps its value, and the cell after it.
    static void* valueOf(ClassInstance* cell);
    static ClassInstance* nextOf(ClassInstance* cell);

    // The "head" node function reading values of that representation; null
    // for a representation without values.
    static NodeFunc headFunction(const MachineRep* rep);
    // Whether a list of the type can hold its values (void and type
    // variables have none to hold).
    static bool canHold(const Type* element);

    // A list of the call's type from every argument in order.
    static void* construct_aggregate(const Node& node, Thread& thread);
    // A new cell holding argument 0 in front of the list argument 1.
    static void* cons(const Node& node, Thread& thread);
    // The cells after the first; nil raises "nil argument to function".
    static void* tail(const Node& node, Thread& thread);
    // The first cell's value as the native type T; nil raises "nil argument to function".
    template <typename T>
    static T head(const Node& node, Thread& thread);

  private:
    const Type* m_element;
    uint64_t m_nextOffset = 0;
    uint64_t m_valueOffset = 0;
};

} // namespace Qz

#endif
