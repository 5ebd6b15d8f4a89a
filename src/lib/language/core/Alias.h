#ifndef QZ_CORE_ALIAS_H
#define QZ_CORE_ALIAS_H

#include "core/Symbol.h"

namespace Qz {

// A name that stands for another symbol. The target may be named by its
// qualified path before it exists: the path is looked up from the global
// scope, through scope symbols only, on first use and again on every use
// until it is found.
class Alias : public Symbol
{
  public:
    Alias(Context* context, const char* name, Symbol* target);
    Alias(Context* context, const char* name, const char* targetPath);

    // The target; null while it cannot be resolved.
    Symbol* alias();
    const Symbol* alias() const;
    void set(const Symbol* target);

    // Null: an alias has no value of its own.
    const Type* nodeReturnType(const Node* node) const override;
    // "name -> target".
    void output(std::ostream& out) const override;
    void outputNode(std::ostream& out, const Node* node) const override;
    bool resolveSymbols() const override;
    using Symbol::symbolDependancies;
    // The target, once resolved.
    virtual void symbolDependancies(std::vector<const Symbol*>& out);

  private:
    mutable Symbol* m_target;
    Name m_targetPath;
};

} // namespace Qz

#endif
