// The archive hooks every type has: inline values as their raw bytes,
// objects field by field.

#include "core/Type.h"
#include "exec/Exception.h"
#include "exec/MachineRep.h"
#include "exec/MachineReps.h"
#include "exec/Object.h"
#include "modules/ArchiveReader.h"
#include "modules/ArchiveWriter.h"

#include <cstdint>
#include <cstring>

namespace Qz {

namespace {

// The bytes of an inline value; a value larger than its cell cannot be archived.
bool inlineValues(const Type* type) { return dynamic_cast<const PrimitiveType*>(type) != nullptr; }

size_t inlineSize(const Type* type)
{
    const size_t size = size_t(type->machineRep()->size);
    if (size > sizeof(Value)) throw UnarchivableObjectException(nullptr);
    return size;
}

} // namespace

void Type::serialize(Archive::Writer& writer, const void* valuePointer) const
{
    if (inlineValues(this))
    {
        writer.writeBytes(valuePointer, inlineSize(this));
        return;
    }
    const Object* object = *static_cast<const Object* const*>(valuePointer);
    for (size_t i = 0; const Type* field = fieldType(i); ++i)
    {
        const void* p = fieldPointer(object, i);
        if (!p) break;
        if (inlineValues(field))
            field->serialize(writer, p);
        else
            writer.writeObjectId(*static_cast<const Object* const*>(p));
    }
}

void Type::deserialize(Archive::Reader& reader, void* valuePointer) const
{
    if (inlineValues(this))
    {
        reader.readBytes(valuePointer, inlineSize(this));
        // Any other byte is no value of a bool, and reading it as one is undefined.
        if (machineRep() == BoolRep::_rep && *static_cast<const unsigned char*>(valuePointer) > 1)
            reader.fail("ERROR: bad bool value in archive");
        return;
    }
    Object* object = *static_cast<Object**>(valuePointer);
    for (size_t i = 0; const Type* field = fieldType(i); ++i)
    {
        void* p = fieldPointer(object, i);
        if (!p) break;
        if (inlineValues(field))
            field->deserialize(reader, p);
        else
            // The id waits in the field until reconstitute.
            *static_cast<uintptr_t*>(p) = reader.readObjectId();
    }
}

void Type::reconstitute(Archive::Reader& reader, Object* object) const
{
    if (inlineValues(this)) return;
    for (size_t i = 0; const Type* field = fieldType(i); ++i)
    {
        void* p = fieldPointer(object, i);
        if (!p) break;
        if (!inlineValues(field))
            *static_cast<Object**>(p) = reader.objectOfId(*static_cast<const uintptr_t*>(p), field);
    }
}

} // namespace Qz
