#ifndef QZ_CORE_FUNCTIONTYPE_H
#define QZ_CORE_FUNCTIONTYPE_H

#include "core/Class.h"
#include "core/ClassInstance.h"

namespace Qz {

class Function;
class Signature;

// The type of first-class functions of one resolved signature, named after
// it: "(return;arg,arg)". Its values are FunctionObjects. The context makes
// one per signature; "(;)", of the empty signature, stands for a function of
// overloads not yet chosen.
//
// A class without declared fields whose objects are nonetheless three words,
// two of them pointers: it reports that size, is never pointer-free, and
// constructs and copies whole objects.
class FunctionType : public Class
{
  public:
    // With a new, empty signature.
    FunctionType(Context* context, const char* name);
    FunctionType(Context* context, const char* name, const Signature* signature);

    // Writes nothing.
    void outputNode(std::ostream& out, const Node* node) const override;
    // Declares the call, the reference type, the conversion from a reference,
    // assignment, printing and the conversions to and from "(;)".
    void load() override;
    // An unbound FunctionObject.
    Object* newObject() const override;
    size_t objectSize() const override;
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    // Runs the object's destructor; nothing for null.
    void deleteObject(Object* object) const override;
    using Class::match;
    // Another function type of the same length whose return type this one's
    // accepts and whose argument types accept this one's.
    int match(const Type* t, Bindings& bindings) const override;
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    void constructInstance(void* storage) const override;
    // A function object travels as flags (bit 0: the function is native) and
    // the function's qualified name; read back, it binds the function of that
    // name whose type is this type.
    void serialize(Archive::Writer& writer, const void* valuePointer) const override;
    void deserialize(Archive::Reader& reader, void* valuePointer) const override;
    void reconstitute(Archive::Reader& reader, Object* object) const override;
    void copyInstance(void* from, void* to) const override;
    void freeze() override;

    const Signature* signature() const { return m_signature; }

    // The node functions of the declared conversions; dereference,
    // assignment and printing are the shared ones of objects.
    static void* disambiguate(const Node& node, Thread& thread);
    static void* ambiguate(const Node& node, Thread& thread);

  private:
    const Signature* m_signature;
};

// A first-class function: the type word, the function it calls, and the
// function object it was made from by partial application (else null).
class FunctionObject : public ClassInstance
{
  public:
    FunctionObject();
    explicit FunctionObject(const FunctionType* type);
    // Of the function's type, bound to it.
    explicit FunctionObject(const Function* function);
    // Of the class of that qualified name, unbound.
    FunctionObject(Thread& thread, const char* typeName);

    // A new object through the current allocation policy.
    static FunctionObject* allocate(const FunctionType* type, const Function* function);

    const Function* function;
    FunctionObject* sourceObject;
};

static_assert(sizeof(FunctionObject) == 3 * sizeof(void*), "a function object is three words");

} // namespace Qz

#endif
