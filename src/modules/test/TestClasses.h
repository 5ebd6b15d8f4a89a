#ifndef QZ_MODULES_TEST_TESTCLASSES_H
#define QZ_MODULES_TEST_TESTCLASSES_H

#include "core/Class.h"
#include "exec/Node.h"

#include <initializer_list>
#include <utility>

namespace Qz {

// Native classes for exercising class declaration from native code: fields
// inherited from base_class (next, name), methods that answer with the
// object's name and their own, reference types, assignment and identity.
class BaseType : public Class
{
  public:
    BaseType(Context* context, const char* name, Class* base);
    ~BaseType() override;
    void load() override;

  protected:
    struct Field
    {
        const char* name;
        // The field's type; null for the class's own type (its qualified name).
        const char* type;
    };
    struct Method
    {
        const char* name;
        NodeFunc func;
    };
    // Declares the class: its reference type, constructor and cast in its
    // scope, print and "=" (and "==" with `identity`) globally, then its own
    // fields and methods.
    void declare(NodeFunc construct, std::initializer_list<Field> fields, std::initializer_list<Method> methods,
                 bool identity = false);
};

class AClassType : public BaseType
{
  public:
    AClassType(Context* context, Class* base);
    ~AClassType() override;
    void load() override;
};

class BClassType : public BaseType
{
  public:
    BClassType(Context* context, Class* base);
    ~BClassType() override;
    void load() override;
};

class CClassType : public BaseType
{
  public:
    CClassType(Context* context, Class* base);
    ~CClassType() override;
    void load() override;
};

} // namespace Qz

#endif
