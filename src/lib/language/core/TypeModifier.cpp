/*
 * Returns the declared type unchanged and ignores the context.
 */
#include "core/TypeModifier.h"

namespace Qz {

const Type* TypeModifier::transform(const Type* type, Context*) const { return type; }

} // namespace Qz
