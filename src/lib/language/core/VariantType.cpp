/*
 * Hands printing and copying of a union value to the tag in the object's type word, since the
 * union has no layout of its own. It also numbers its tags and accepts them where the union is
 * expected.
 */
#include "core/VariantType.h"

#include "core/VariantTagType.h"
#include "exec/MachineReps.h"
#include "exec/Object.h"

#include <ostream>

namespace Qz {

VariantType::VariantType(Context* context, const char* name) : Type(context, name, PointerRep::_rep)
{
    clearTypeFlags(PrimitiveFlag);
}

void VariantType::addSymbol(Symbol* symbol)
{
    // Other symbols use up no number, so tags count 0, 1, 2 whatever is declared between them.
    if (auto* tag = dynamic_cast<VariantTagType*>(symbol)) tag->setTagNumber(m_nextTagNumber++);
    Type::addSymbol(symbol);
}

int VariantType::match(const Type* t, Bindings& bindings) const
{
    if (t == this) return 1;
    if (dynamic_cast<const VariantTagType*>(t) && t->scope() == this) return 1;
    return Type::match(t, bindings);
}

void VariantType::outputValue(std::ostream& out, const Value& value, bool flag) const
{
    Type::outputValue(out, static_cast<void*>(const_cast<Value*>(&value)), flag);
}

void VariantType::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const
{
    if (!valuePointer) return;
    const auto* object = *static_cast<Object**>(valuePointer);
    if (!object)
        out << "nil";
    else
        object->type->outputValueRecursive(out, valuePointer, state);
}

void VariantType::copyInstance(void* from, void* to) const
{
    // Only the source's tag is looked at, so the target must already hold the same kind of
    // payload.
    static_cast<Object*>(from)->type->copyInstance(from, to);
}

} // namespace Qz
