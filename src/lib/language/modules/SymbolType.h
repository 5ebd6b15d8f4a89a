#ifndef QZ_MODULES_SYMBOLTYPE_H
#define QZ_MODULES_SYMBOLTYPE_H

#include "types/OpaqueType.h"

namespace Qz {

// The runtime module's handles on symbols: a value is a Symbol* (null for
// nil). A handle prints as "<#runtime.symbol math.sin 0x1a2b>", or
// "<#runtime.symbol nil>"; the subclasses only name the kind of symbol held.
class SymbolType : public OpaqueType
{
  public:
    SymbolType(Context* context, const char* name);

    using OpaqueType::outputValue;
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
};

// "type_symbol".
class TypeSymbolType : public SymbolType
{
  public:
    using SymbolType::SymbolType;
};

// "function_symbol".
class FunctionSymbolType : public SymbolType
{
  public:
    using SymbolType::SymbolType;
};

// "variable_symbol", "parameter_symbol" and "symbolic_constant".
class ParameterSymbolType : public SymbolType
{
  public:
    using SymbolType::SymbolType;
};

class VariableSymbolType : public SymbolType
{
  public:
    using SymbolType::SymbolType;
};

} // namespace Qz

#endif
