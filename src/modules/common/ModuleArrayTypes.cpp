/*
 * Asks the context for each shared array type, with size 0 standing for a dynamic array, so that
 * the types exist before a module adds its functions.
 */
#include "ModuleArrayTypes.h"

#include "compiler/QzLangContext.h"
#include "exec/BoolType.h"
#include "types/NumberTypes.h"
#include "types/StringType.h"

#include <cstdint>

namespace Qz {

void declareModuleArrayTypes(QzLangContext* c)
{
    const Type* const elements[] = {c->stringType, c->boolType,  c->intType,   c->floatType,
                                    c->byteType,   c->vec2fType, c->vec3fType, c->vec4fType};
    for (const Type* element : elements)
        c->arrayType(element, 1, uint64_t(0));
    c->arrayType(c->floatType, 2, uint64_t(4), uint64_t(4));
}

} // namespace Qz
