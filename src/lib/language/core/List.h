#ifndef QZ_CORE_LIST_H
#define QZ_CORE_LIST_H

#include <cstdint>

namespace Qz {

class ClassInstance;
class ListType;
class Node;
class Process;
class Thread;

// Builds or walks a list from native code. Keep it on the native stack: its
// cells are reachable from here until the list is stored somewhere.
class List
{
  public:
    // A cursor over an existing list (nil gives a cursor without type).
    List(Process* process, ClassInstance* head);
    // An empty list of the type.
    List(Process* process, const ListType* type);
    // A one-element list whose value is evaluated from the node.
    List(const ListType* type, Thread& thread, const Node* firstValue);

    // A new last cell whose value is evaluated from the node; it becomes current.
    void append(Thread& thread, const Node* value);

    // A new last cell holding a copy of the native value at `value` (as many
    // bytes as the element type's values take); it becomes current.
    void appendValue(const void* value);

    // The list value built.
    ClassInstance* head() const { return m_head; }
    ClassInstance* current() const { return m_current; }
    Process* process() const { return m_process; }

  private:
    ClassInstance* newCell(Thread& thread, const Node* value) const;
    ClassInstance* emptyCell() const;
    void link(ClassInstance* cell);
    ClassInstance* next(ClassInstance* cell) const;

    Process* m_process;
    const ListType* m_type;
    ClassInstance* m_head;
    ClassInstance* m_current;
    uint64_t m_valueOffset;
    uint64_t m_nextOffset;
};

} // namespace Qz

#endif
