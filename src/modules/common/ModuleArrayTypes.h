#ifndef QZ_MODULES_COMMON_MODULEARRAYTYPES_H
#define QZ_MODULES_COMMON_MODULEARRAYTYPES_H

namespace Qz {

class QzLangContext;

// Makes (or finds) the array types the drawing modules' functions name: the
// dynamic arrays of string, bool, int, float, byte and the float vectors, and
// float[4,4].
void declareModuleArrayTypes(QzLangContext* context);

} // namespace Qz

#endif
