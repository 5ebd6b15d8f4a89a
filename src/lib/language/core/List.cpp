/*
 * Grows a singly linked list at its tail: a cell is allocated, its value filled in, and only then
 * is it linked behind the last one. Cells are written as raw bytes at offsets taken from the list
 * type, counted from behind a pointer-sized header.
 */
#include "core/List.h"

#include "core/ClassInstance.h"
#include "core/ListType.h"
#include "core/Type.h"
#include "exec/MachineRep.h"
#include "exec/Exception.h"
#include "exec/Thread.h"
#include "exec/ValueAccess.h"

#include <cstring>

namespace Qz {

// The cast is unchecked, so head must be a list cell. A nil head leaves no type, and a later
// append then throws in emptyCell.
List::List(Process* process, ClassInstance* head)
    : m_process(process), m_type(head ? static_cast<const ListType*>(head->type) : nullptr), m_head(head),
      m_current(head), m_valueOffset(m_type ? m_type->valueOffset() : 0), m_nextOffset(m_type ? m_type->nextOffset() : 0)
{
}

List::List(Process* process, const ListType* type)
    : m_process(process), m_type(type), m_head(nullptr), m_current(nullptr), m_valueOffset(type->valueOffset()),
      m_nextOffset(type->nextOffset())
{
}

List::List(const ListType* type, Thread& thread, const Node* firstValue) : List(thread.process, type)
{
    m_head = m_current = newCell(thread, firstValue);
}

void List::append(Thread& thread, const Node* value) { link(newCell(thread, value)); }

void List::appendValue(const void* value)
{
    ClassInstance* cell = emptyCell();
    std::memcpy(reinterpret_cast<char*>(cell) + sizeof(void*) + m_valueOffset, value,
                m_type->elementType()->machineRep()->size);
    link(cell);
}

void List::link(ClassInstance* cell)
{
    // While building, m_current is already last and the loop does nothing; a cursor at the head of
    // a three-cell list takes two steps. Nothing here sets a new cell's next field, so the walk
    // relies on allocate leaving it nil.
    while (m_current && next(m_current))
        m_current = next(m_current);
    if (m_current)
        std::memcpy(reinterpret_cast<char*>(m_current) + sizeof(void*) + m_nextOffset, &cell, sizeof cell);
    else
        m_head = cell;
    m_current = cell;
}

ClassInstance* List::emptyCell() const
{
    if (!m_type) throw BadInternalListCallException(nullptr);
    ClassInstance* cell = ClassInstance::allocate(m_type);
    if (!cell) throw BadInternalListCallException(nullptr);
    return cell;
}

// The value is evaluated before the cell is linked, so an error leaves the list as it was.
ClassInstance* List::newCell(Thread& thread, const Node* value) const
{
    ClassInstance* cell = emptyCell();
    m_type->elementType()->nodeEval(reinterpret_cast<char*>(cell) + sizeof(void*) + m_valueOffset, value, thread);
    return cell;
}

ClassInstance* List::next(ClassInstance* cell) const
{
    return ValueAccess::load<ClassInstance*>(reinterpret_cast<char*>(cell) + sizeof(void*) + m_nextOffset);
}

} // namespace Qz
