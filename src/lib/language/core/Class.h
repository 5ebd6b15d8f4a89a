#ifndef QZ_CORE_CLASS_H
#define QZ_CORE_CLASS_H

#include "core/Type.h"
#include "exec/Collector.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Qz {

class ClassInstance;
class Function;
class Interface;
class InterfaceImp;
class InternalTypeMemberVariable;
class MemberFunction;
class MemberVariable;
class Signature;

// An object type: fields, member functions, one or more base classes and the
// interfaces it implements. Its instances are one type word followed by the
// fields. A further base class is embedded as a region that starts with a
// hidden word holding that base, followed by copies of its fields, so a
// pointer to that word is an instance of the base.
//
// The layout is computed once, when the class is frozen (explicitly or on the
// first size query, construction or allocation), and never changes after.
class Class : public Type
{
  public:
    using ClassList = std::vector<const Class*, GCAllocator<const Class*>>;
    using MemberList = std::vector<MemberVariable*, GCAllocator<MemberVariable*>>;
    using InternalMemberList = std::vector<InternalTypeMemberVariable*, GCAllocator<InternalTypeMemberVariable*>>;
    using OffsetList = std::vector<size_t, GCAllocator<size_t>>;

    // Null bases are skipped.
    Class(Context* context, const char* name, Class* base);
    Class(Context* context, const char* name, const std::vector<const Class*>& bases);

    // Before the class is frozen.
    void addSuperClass(const Class* base);

    // A member variable also becomes a field.
    void addSymbol(Symbol* symbol) override;
    // The own table, the base classes in order, then the interfaces of the cached implementations.
    Symbol* findSymbol(Name name) const override;
    void findSymbols(Name name, std::vector<Symbol*>& out) override;
    void findSymbols(Name name, std::vector<const Symbol*>& out) const override;
    void symbolDependancies(std::vector<const Symbol*>& out) const override;

    Object* newObject() const override;
    // Freezes first: the fields' size plus the type word.
    size_t objectSize() const override;
    Value nodeEval(const Node* node, Thread& thread) const override;
    void nodeEval(void* out, const Node* node, Thread& thread) const override;
    void deleteObject(Object* object) const override;
    using Type::match;
    // A class matches when it is this class or derives from it.
    int match(const Type* t, Bindings& bindings) const override;
    using Type::outputValue;
    void outputValue(std::ostream& out, const Value& value, bool flag) const override;
    // "Name {field, field}"; an object met again in the same pass prints "...ad infinitum...".
    void outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const override;
    const Type* fieldType(size_t index) const override;
    void* fieldPointer(Object* object, size_t index) const override;
    const void* fieldPointer(const Object* object, size_t index) const override;
    void constructInstance(void* storage) const override;
    void copyInstance(void* from, void* to) const override;

    // Computes the layout once. Threads that ask while another computes wait
    // for it, and the class counts as frozen only when the layout is complete.
    // Throws UnresolvableSymbolException, leaving the class unfrozen, when a
    // field's type cannot be found.
    virtual void freeze();
    // Membership of a class whose objects belong to other classes too (the nil type's).
    virtual bool nebulousIsA(const Class* c) const;

    bool isA(const Class* c) const;
    // An object of this class can be used as a c without moving the pointer.
    bool substitutable(const Class* c) const;
    // The instance as a `target`: searched in the bases, and with
    // `searchOutward` in the object that embeds it. Null when there is none.
    ClassInstance* dynamicCast(ClassInstance* instance, const Class* target, bool searchOutward) const;
    bool isInBaseClass(const MemberVariable* member) const;
    void allMemberVariables(std::vector<MemberVariable*>& out) const;

    // The first function of that name in this class, then in its bases, whose
    // signature has the given return type and argument types after the
    // object's; null when there is none.
    const Function* findFunction(Name name, const Signature* signature) const;
    // The method that a call of `method` runs on an object of this class: the
    // same search over what this class sees of the name, inherited and
    // interface functions included.
    const Function* dynamicLookup(const MemberFunction* method) const;
    // The methods of the name of `method` that every class derived from this
    // one sees, depth first.
    void findOverridingFunctions(const MemberFunction* method, std::vector<const MemberFunction*>& out) const;
    // This class's table for the interface, made on first use and kept; null
    // when the class does not implement the interface. Calls on any thread may
    // ask: the cache moves often-used interfaces forward under a lock, and two
    // threads that make the table at once keep one.
    const InterfaceImp* implementation(const Interface* interface) const;

    bool frozen() const { return m_frozen.load(std::memory_order_acquire); }
    bool nebulous() const { return m_nebulous; }
    const ClassList& superClasses() const { return m_superClasses; }
    const ClassList& subClasses() const { return m_subClasses; }
    // In layout order once frozen.
    const MemberList& memberVariables() const { return m_memberVariables; }
    const InternalMemberList& internalMembers() const { return m_internalMembers; }
    // Byte offset of each base's region within the fields, once frozen.
    const OffsetList& baseOffsets() const { return m_baseOffsets; }
    size_t fieldsSize() const { return m_fieldsSize; }

  protected:
    void setNebulous() { m_nebulous = true; }
    // Bytes an instance keeps after the fields (a fixed array's elements).
    virtual size_t instanceDataSize() const { return 0; }

  private:
    class Layout;

    void initClass();
    void freezeConst() const { const_cast<Class*>(this)->freeze(); }
    ClassInstance* castOutward(ClassInstance* instance, const Class* target) const;

    ClassList m_superClasses;
    OffsetList m_baseOffsets;
    InternalMemberList m_internalMembers;
    ClassList m_subClasses;
    MemberList m_memberVariables;
    mutable std::vector<InterfaceImp*, GCAllocator<InterfaceImp*>> m_interfaceImplementations;
    mutable std::mutex m_implementationMutex;
    size_t m_fieldsSize = 0;
    std::atomic<bool> m_frozen{false};
    bool m_nebulous = false;
    std::recursive_mutex m_freezeMutex;
    // Set while this thread computes the layout.
    bool m_freezing = false;
};

} // namespace Qz

#endif
