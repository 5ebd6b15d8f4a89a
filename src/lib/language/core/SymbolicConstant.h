#ifndef QZ_CORE_SYMBOLICCONSTANT_H
#define QZ_CORE_SYMBOLICCONSTANT_H

#include "core/Symbol.h"
#include "exec/Value.h"

namespace Qz {

// A named value, such as a module's integer or enumeration constants. Its
// type may be named by text before that type exists: it is looked up in the
// global scope on first use, and again on every use until it is found.
class SymbolicConstant : public Symbol
{
  public:
    SymbolicConstant(Context* context, const char* name, const Type* type, const Value& value);
    SymbolicConstant(Context* context, const char* name, const char* typeName, const Value& value);

    // The type; null while it cannot be resolved.
    const Type* type() const;
    const Value& value() const { return m_value; }
    // An archive reader sets an object value once the object exists.
    void setValue(const Value& value) { m_value = value; }

    const Type* nodeReturnType(const Node* node) const override;
    // "module.name = type value".
    void output(std::ostream& out) const override;
    void outputNode(std::ostream& out, const Node* node) const override;
    bool resolveSymbols() const override;

  private:
    mutable const Type* m_type;
    Name m_typeName;
    Value m_value;
};

} // namespace Qz

#endif
