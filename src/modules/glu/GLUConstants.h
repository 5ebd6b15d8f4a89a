#ifndef QZ_MODULES_GLU_GLUCONSTANTS_H
#define QZ_MODULES_GLU_GLUCONSTANTS_H

#include <cstddef>

namespace Qz {

// One enumeration constant of GLU, as scripts see it.
struct GLUConstant
{
    const char* name;
    int value;
};

// GLU's enumeration constants in the order the module declares them.
extern const GLUConstant gluConstants[];
extern const size_t gluConstantCount;

} // namespace Qz

#endif
