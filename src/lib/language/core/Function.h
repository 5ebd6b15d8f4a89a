#ifndef QZ_CORE_FUNCTION_H
#define QZ_CORE_FUNCTION_H

#include "core/Symbol.h"
#include "exec/Collector.h"
#include "exec/Node.h"

#include <vector>

namespace Qz {

// The symbol of every callable thing: a native function that runs its own
// node function, or a function defined in the language whose code is a body
// node. This holds what the engine reads of a function; the declaration
// interface with signatures builds on it.
class Function : public Symbol
{
  public:
    enum Attributes : unsigned
    {
        AttrOperator = 0x1,
        AttrAssign = 0x2,
        AttrCommutative = 0x4,
        AttrCast = 0x8,
        AttrLossy = 0x10,
        AttrPure = 0x20,
        AttrNoSideEffects = 0x40,
        AttrPerNodeFunc = 0x80,
        AttrNative = 0x100,
        AttrNotNative = 0x200,
        AttrRetainArgs = 0x400,
        AttrFunctionObjectCall = 0x800,
        AttrLambda = 0x1000,
        AttrDataNode = 0x2000,
        AttrPureIfArgsPure = 0x4000,
        AttrUnstored = 0x8000,
        AttrNotArchived = 0x10000,
    };

    // An empty function: no signature, body or node function, no attributes.
    Function(Context* context, const char* name);

    const Type* nodeReturnType(const Node* node) const override;
    void output(std::ostream& out) const override;

    // The node function a call node of this function gets.
    virtual NodeFunc func(Node* node) const;

    const Type* returnType() const { return m_returnType; }
    void setReturnType(const Type* type) { m_returnType = type; }
    size_t numArgs() const { return m_argTypes.size(); }
    const Type* argType(size_t i) const { return m_argTypes[i]; }
    void setArgTypes(const std::vector<const Type*>& types);

    NodeFunc nodeFunc() const { return m_nodeFunc; }
    void setNodeFunc(NodeFunc f) { m_nodeFunc = f; }
    Node* body() const { return m_body; }
    void setBody(Node* body) { m_body = body; }
    int64_t frameSize() const { return m_frameSize; }
    void setFrameSize(int64_t slots) { m_frameSize = slots; }

    // The function's number in the interface it was added to.
    int64_t interfaceNumber() const { return m_interfaceNumber; }
    void setInterfaceNumber(int64_t number) { m_interfaceNumber = number; }

    unsigned attributes() const { return m_attributes; }
    void setAttributes(unsigned attributes);
    bool hasAttribute(unsigned attribute) const { return (m_attributes & attribute) != 0; }

  private:
    const Type* m_returnType;
    std::vector<const Type*, GCAllocator<const Type*>> m_argTypes;
    NodeFunc m_nodeFunc;
    Node* m_body;
    int64_t m_frameSize;
    int64_t m_interfaceNumber;
    unsigned m_attributes;
};

// A method of a class.
class MemberFunction : public Function
{
  public:
    using Function::Function;
};

} // namespace Qz

#endif
