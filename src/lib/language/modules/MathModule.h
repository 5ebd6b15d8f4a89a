#ifndef QZ_MODULES_MATHMODULE_H
#define QZ_MODULES_MATHMODULE_H

#include "modules/Module.h"

namespace Qz {

// The built-in module "math": the elementary functions in float and double
// (float overloads compute in double and round once), max, min and abs for
// float, double and int, the double constants pi and e, and the short names
// vec2f to vec4f of the float vector types. Every function is pure.
class MathModule : public Module
{
  public:
    explicit MathModule(Context* context);
    void load() override;
};

} // namespace Qz

#endif
