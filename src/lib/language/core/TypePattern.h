#ifndef QZ_CORE_TYPEPATTERN_H
#define QZ_CORE_TYPEPATTERN_H

#include "core/Type.h"

namespace Qz {

// A pseudo-type used only in the declared signatures of native functions: it
// matches a family of types during overload resolution.
class TypePattern : public Type
{
  public:
    TypePattern(Context* context, const char* name);

    Object* newObject() const override { return nullptr; }
    // Runs the node's function and yields the zero value.
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    // A call whose declared return type is a pattern has a type settled later.
    const Type* nodeReturnType(const Node* node) const override;

    using Type::outputValue;
    virtual void outputValue(std::ostream& out, Value& value) const;
    // Moves the scoring indices after an argument was scored against this pattern.
    virtual void argumentAdjust(int& argIndex, int& paramIndex) const;

    bool repeating() const { return m_repeating; }

  protected:
    void setRepeating() { m_repeating = true; }

  private:
    bool m_repeating;
};

// "?": every type.
class MatchAnyThing : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?type": every type that is not a pattern.
class MatchAnyType : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?varargs": every type, for every further argument.
class VarArg : public TypePattern
{
  public:
    VarArg(Context* context, const char* name) : TypePattern(context, name) { setRepeating(); }
    int match(const Type* t, Bindings& bindings) const override;
    void argumentAdjust(int& argIndex, int& paramIndex) const override;
};

// "?+": every type, then the same argument against the parameter before it.
class OneRepeatedArg : public TypePattern
{
  public:
    OneRepeatedArg(Context* context, const char* name) : TypePattern(context, name) { setRepeating(); }
    int match(const Type* t, Bindings& bindings) const override;
    void argumentAdjust(int& argIndex, int& paramIndex) const override;
};

// "??+": every type, then the same argument against the parameter two before it.
class TwoRepeatedArg : public TypePattern
{
  public:
    TwoRepeatedArg(Context* context, const char* name) : TypePattern(context, name) { setRepeating(); }
    int match(const Type* t, Bindings& bindings) const override;
    void argumentAdjust(int& argIndex, int& paramIndex) const override;
};

// "?non_primitive_or_nil": every type without the primitive flag.
class MatchNonPrimitiveOrNil : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?reference": every reference type.
class MatchAnyReference : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?list": every list type.
class MatchList : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?class_or_interface": every class and every interface.
class MatchAnyClassOrInterface : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?non_primitive_reference": every reference to a type that is not primitive.
class MatchAnyNonPrimitiveReference : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?bool_rep": every type held in the bool representation.
class MatchABoolRep : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?class": every class.
class MatchAnyClass : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?tuple": every tuple type.
class MatchAnyTuple : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?object_not_tuple": every type that is not primitive, except tuples.
class MatchAnyObjectButNotTuple : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?class_not_tuple": every class except the tuple types.
class MatchAnyClassButNotTuple : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?function": every function type.
class MatchAnyFunction : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

// "?variant": every union type.
class MatchAnyVariant : public TypePattern
{
  public:
    using TypePattern::TypePattern;
    int match(const Type* t, Bindings& bindings) const override;
};

} // namespace Qz


#endif
