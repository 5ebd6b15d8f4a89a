#ifndef QZ_CORE_INTERFACE_H
#define QZ_CORE_INTERFACE_H

#include "core/Type.h"
#include "exec/Node.h"

#include <cstdint>
#include <vector>

namespace Qz {

class Class;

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

    Object* newObject() const override { return nullptr; }
    void deleteObject(Object*) const override {}
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    using Type::outputValue;
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    // "nil", or whatever the object's own class prints.
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;

    uint64_t functionCount() const { return m_functionCount; }
    bool inUse() const { return m_inUse; }

  private:
    uint64_t m_functionCount = 0;
    bool m_inUse = false;
};

// What a call of interface function i runs for objects of one class: entry i
// of the table. Kept for the life of the class.
class InterfaceImp
{
  public:
    InterfaceImp(const Class* implementer, const Interface* implemented);

    const Class* implementingClass;
    const Interface* interface;
    std::vector<NodeFunc> functions;
};

} // namespace Qz

#endif
