#ifndef QZ_CORE_INTERFACE_H
#define QZ_CORE_INTERFACE_H

#include "core/Type.h"
#include "exec/Collector.h"
#include "exec/Node.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace Qz {

class Class;
class Function;
class InterfaceImp;

// A set of functions that classes implement. Each function added gets the
// next interface function number; a class's binding to the interface is an
// InterfaceImp indexed by those numbers.
class Interface : public Type
{
  public:
    Interface(Context* context, const char* name);
    // The bases are accepted and not used.
    Interface(Context* context, const char* name, const std::vector<Interface*>& bases);

    void addSymbol(Symbol* symbol) override;
    // The own table only.
    Symbol* findSymbol(Name name) const override;
    void output(std::ostream& out) const override;
    // A class matches when it implements the interface.
    bool match(const Type* t) const override;
    using Type::match;

    Object* newObject() const override { return nullptr; }
    void deleteObject(Object*) const override {}
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    using Type::outputValue;
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    // "nil", or whatever the object's own class prints.
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;

    // The class's table for this interface: for each function of the
    // interface, the class's method of its signature, or the function itself
    // when it has a body or is native. Null when the class lacks one.
    InterfaceImp* construct(const Class* implementer) const;

    uint64_t functionCount() const { return m_functionCount; }
    bool inUse() const { return m_inUse.load(std::memory_order_relaxed); }

  private:
    uint64_t m_functionCount = 0;
    mutable std::atomic<bool> m_inUse{false};
};

// What a call of interface function i runs for objects of one class: entry i
// of the table, the node function, and beside it the function it belongs to,
// whose body and frame an activation needs. Kept for the life of the class,
// on the collected heap, where the class's cache refers to it.
class InterfaceImp
{
  public:
    InterfaceImp(const Class* implementer, const Interface* implemented);

    static void* operator new(size_t bytes);
    static void operator delete(void* p);

    const Class* implementingClass;
    const Interface* interface;
    std::vector<NodeFunc, GCAllocator<NodeFunc>> functions;
    std::vector<const Function*, GCAllocator<const Function*>> implementations;
};

} // namespace Qz

#endif
