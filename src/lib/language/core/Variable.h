#ifndef QZ_CORE_VARIABLE_H
#define QZ_CORE_VARIABLE_H

#include "core/Symbol.h"
#include "exec/Node.h"
#include "exec/Value.h"

#include <cstdint>
#include <string>

namespace Qz {

class Class;
class Function;
class Type;

// Named storage: a type (its storage class) and one address whose meaning
// depends on the kind: stack slot, global index or field index. A variable
// made with a type name stays unresolved until a type of that name exists,
// and is retried on every query.
class Variable : public Symbol
{
  public:
    enum Attribute : unsigned
    {
        // The type is taken from the first value assigned.
        ImplicitType = 0x8,
    };

    Variable(Context* context, const char* name, const Type* type, int32_t address, unsigned attributes);
    Variable(Context* context, const char* name, const char* typeName, int32_t address, unsigned attributes);

    // The type, or its reference type when it has one.
    const Type* nodeReturnType(const Node* node) const override;
    // "name (type)".
    void output(std::ostream& out) const override;
    void symbolDependancies(std::vector<const Symbol*>& out) const override;
    // Finds the one type the stored name denotes from the global scope.
    bool resolveSymbols() const override;

    // Null while unresolved.
    virtual const Type* storageClass() const;
    virtual Name storageClassName() const;
    virtual void setStorageClass(const Type* type);
    virtual const Function* referenceFunction() const { return nullptr; }
    virtual const Function* extractFunction() const { return nullptr; }

    int32_t address() const { return m_address; }
    void setAddress(int32_t address) { m_address = address; }
    bool implicitType() const { return m_implicitType; }
    // Variables report no attributes, whatever they were made with.
    unsigned attributes() const { return 0; }

    // The one type a name denotes from the global module; null for none or several.
    static const Type* typeNamed(const Context* context, Name name);

  protected:
    // The storage class, or its reference type when the node's function is
    // `referenceFunc` (the node yields the storage's address).
    const Type* typeOfNode(const Node* node, NodeFunc referenceFunc) const;
    // "type kind name" for a node that uses the variable, `kind` being " stack " and the like.
    void outputUse(std::ostream& out, const Node* node, const char* kind) const;
    // The name, made safe where it is a word of the generated code: "__" in front.
    std::string safeMangledName() const;

  private:
    mutable const Type* m_storageClass;
    Name m_storageClassName;
    int32_t m_address;
    bool m_implicitType;
};

// A local in an activation's frame; its address is its slot.
class StackVariable : public Variable
{
  public:
    using Variable::Variable;
    std::string mangledName() const override;
    const Type* nodeReturnType(const Node* node) const override;
    void output(std::ostream& out) const override;
    void outputNode(std::ostream& out, const Node* node) const override;
};

// A function parameter: a stack variable whose slot its function sets. A
// parameter with a default value is optional.
class ParameterVariable : public StackVariable
{
  public:
    ParameterVariable(Context* context, const char* name, const Type* type, unsigned attributes);
    ParameterVariable(Context* context, const char* name, const char* typeName, unsigned attributes);
    ParameterVariable(Context* context, const char* name, const Type* type, unsigned attributes,
                      const Value& defaultValue);
    ParameterVariable(Context* context, const char* name, const char* typeName, unsigned attributes,
                      const Value& defaultValue);

    void output(std::ostream& out) const override;

    bool hasDefault() const { return m_hasDefault; }
    const Value& defaultValue() const { return m_defaultValue; }
    // An archive reader sets an object default once the object exists.
    void setDefaultValue(const Value& value) { m_defaultValue = value; }

  private:
    Value m_defaultValue;
    bool m_hasDefault;
};

// A variable a nested function captures: one of its parameters, not one of its arguments.
class FreeVariable : public ParameterVariable
{
  public:
    FreeVariable(Context* context, const char* name, const Type* type);
    void output(std::ostream& out) const override;

    // The local of an enclosing frame this variable stands for; null when
    // unknown, as for a function read from an archive.
    const StackVariable* captured() const { return m_captured; }
    void setCaptured(const StackVariable* local) { m_captured = local; }

  private:
    const StackVariable* m_captured = nullptr;
};

// A process-wide global; its address selects its cell in the process's globals.
class GlobalVariable : public Variable
{
  public:
    GlobalVariable(Context* context, const char* name, const Type* type, int32_t index, unsigned attributes,
                   Node* initializer);
    const Type* nodeReturnType(const Node* node) const override;
    void output(std::ostream& out) const override;
    void outputNode(std::ostream& out, const Node* node) const override;

    Node* initializer() const { return m_initializer; }

  private:
    Node* m_initializer;
};

// A field of a class instance (or an element of a vector type). Freezing the
// class sets its field index (the address) and its byte offset after the
// instance's type word.
class MemberVariable : public Variable
{
  public:
    MemberVariable(Context* context, const char* name, const Type* type, int32_t index, bool hidden,
                   Attribute attributes);
    MemberVariable(Context* context, const char* name, const char* typeName, int32_t index, bool hidden,
                   Attribute attributes);
    std::string mangledName() const override;
    const Type* nodeReturnType(const Node* node) const override;
    // "name (member)".
    void output(std::ostream& out) const override;
    void outputNode(std::ostream& out, const Node* node) const override;

    uint64_t offset() const { return m_offset; }
    void setOffset(uint64_t offset) { m_offset = offset; }
    // Left out when an instance is printed.
    bool hidden() const { return m_hidden; }

  private:
    uint64_t m_offset;
    bool m_hidden;
};

// The hidden word that starts the part of an object holding a further base
// class: it holds that class, so a pointer to it is an instance of the base.
class InternalTypeMemberVariable : public MemberVariable
{
  public:
    InternalTypeMemberVariable(Context* context, const char* name, const Class* baseClass);

    // The type of the word.
    static constexpr const char* typeName = "runtime.type_symbol";

    const Class* baseClass() const { return m_baseClass; }

  private:
    const Class* m_baseClass;
};

// A member reached through two functions rather than a field: one yields its
// storage's address, the other its value.
class FunctionMemberVariable : public MemberVariable
{
  public:
    // Hidden when `attributes` is not 0.
    FunctionMemberVariable(Context* context, const char* name, const Type* type, const Function* reference,
                           const Function* extract, int32_t index, Attribute attributes);
    FunctionMemberVariable(Context* context, const char* name, const char* typeName, const Function* reference,
                           const Function* extract, int32_t index, Attribute attributes);

    const Function* referenceFunction() const override { return m_reference; }
    const Function* extractFunction() const override { return m_extract; }

  private:
    const Function* m_reference;
    const Function* m_extract;
};

} // namespace Qz

#endif
