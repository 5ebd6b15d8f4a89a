#ifndef QZ_EXEC_MACHINEREP_H
#define QZ_EXEC_MACHINEREP_H

#include "core/Name.h"
#include "exec/Node.h"

#include <cstdint>
#include <string>

namespace Qz {

// How the values of one kind are held and which node functions apply to them.
// Only the data of a representation is here; the twelve representations and
// their node functions are created by the machine set.
class MachineRep
{
  public:
    MachineRep(const char* repName, const char* repCode, uint64_t repSize, uint64_t repWidth, uint64_t alignment,
               uint64_t natural)
        : elementRep(this), width(repWidth), code(repCode), fieldAlignment(alignment), naturalAlignment(natural),
          size(repSize), name(repName)
    {
    }
    virtual ~MachineRep() = default;
    MachineRep(const MachineRep&) = delete;
    MachineRep& operator=(const MachineRep&) = delete;

    virtual void* valuePointer(Value& value) const = 0;
    virtual const void* valuePointer(const Value& value) const = 0;
    virtual Value value(void* storage) const = 0;

    MachineRep* elementRep;
    uint64_t width;
    std::string code;
    uint64_t fieldAlignment;
    uint64_t naturalAlignment;
    uint64_t size;

    NodeFunc constant = nullptr;
    NodeFunc referenceStack = nullptr;
    NodeFunc dereferenceStack = nullptr;
    NodeFunc referenceGlobal = nullptr;
    NodeFunc dereferenceGlobal = nullptr;
    NodeFunc referenceMember = nullptr;
    NodeFunc dereferenceMember = nullptr;
    NodeFunc extractMember = nullptr;
    NodeFunc dereferenceClassMember = nullptr;
    NodeFunc referenceClassMember = nullptr;
    NodeFunc callMethod = nullptr;
    NodeFunc invokeInterface = nullptr;
    NodeFunc frameBlock = nullptr;
    NodeFunc simpleBlock = nullptr;
    NodeFunc patternBlock = nullptr;
    NodeFunc functionActivationFunc = nullptr;
    NodeFunc functionReturnFunc = nullptr;
    NodeFunc dynamicActivation = nullptr;
    NodeFunc tailFuse = nullptr;
    NodeFunc variantConstructor = nullptr;
    NodeFunc unpackVariant = nullptr;

    std::string name;
};

} // namespace Qz

#endif
