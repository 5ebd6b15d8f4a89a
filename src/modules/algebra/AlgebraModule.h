#ifndef QZ_ALGEBRA_ALGEBRAMODULE_H
#define QZ_ALGEBRA_ALGEBRAMODULE_H

#include "core/Function.h"
#include "modules/Module.h"

namespace Qz {

// The native module "algebra": products of float[4,4] and float[3,3]
// matrices, matrix-vector products, inverses, and an inverse and transpose of
// any square float matrix, declared as global functions. Matrices are fixed
// float arrays read row-major; the arithmetic is Eigen's, on the arrays'
// storage in place.
class AlgebraModule : public Module
{
  public:
    using Module::Module;
    ~AlgebraModule() override;
    void load() override;
};

// A function over a type pattern whose calls have the type of their first argument.
class FixedMatrixFunction : public Function
{
  public:
    FixedMatrixFunction(Context* context, const char* name, NodeFunc f, unsigned attributes, ...);
    const Type* nodeReturnType(const Node* node) const override;
};

} // namespace Qz

#endif
