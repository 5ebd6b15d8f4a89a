#include "core/Class.h"

#include "core/ClassInstance.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/Interface.h"
#include "core/Signature.h"
#include "core/Variable.h"
#include "exec/Exception.h"
#include "exec/MachineReps.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace Qz {

namespace {

// Clears a flag when the scope ends, also when an exception passes.
class FlagScope
{
  public:
    explicit FlagScope(bool& flag) : m_flag(flag) { m_flag = true; }
    ~FlagScope() { m_flag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& m_flag;
};

} // namespace

// A class's layout, computed aside and then stored in one step: everything
// that can fail (a field type that cannot be found) fails before the class or
// its symbol table changes.
class Class::Layout
{
  public:
    explicit Layout(Class& owner);
    void commit();

  private:
    // Inherits the fields of base k: a base after the first gets a marker first.
    void inherit(size_t k, const Class* base);
    MemberVariable* copyOf(const MemberVariable* member);
    InternalTypeMemberVariable* marker(const char* name, const Class* base);
    void placeFields();

    Class& m_class;
    Context* m_context;
    const Type* m_typeSymbol = nullptr;
    MemberList m_front;
    MemberList m_back;
    MemberList m_members;
    InternalMemberList m_internal;
    // Collected storage: the new members are referenced only from here until commit.
    std::vector<Symbol*, GCAllocator<Symbol*>> m_children;
    OffsetList m_baseOffsets;
    std::vector<size_t> m_offsets;
    size_t m_fieldsSize = 0;
    bool m_pointerFree;
};

Class::Layout::Layout(Class& owner)
    : m_class(owner), m_context(owner.context()), m_baseOffsets(owner.m_superClasses.size(), 0),
      m_pointerFree(owner.m_superClasses.empty() || (owner.m_superClasses[0]->typeFlags() & AtomicFlag))
{
    for (const MemberVariable* member : owner.m_memberVariables)
        if (!member->storageClass()) throw UnresolvableSymbolException(nullptr);
    for (size_t k = 0; k < owner.m_superClasses.size(); ++k)
        inherit(k, owner.m_superClasses[k]);
    m_members = m_front;
    m_members.insert(m_members.end(), owner.m_memberVariables.begin(), owner.m_memberVariables.end());
    m_members.insert(m_members.end(), m_back.begin(), m_back.end());
    placeFields();
}

// For C(A, B): A's fields, C's own, the marker __B, B's fields.
void Class::Layout::inherit(size_t k, const Class* base)
{
    MemberList& into = k == 0 ? m_front : m_back;
    if (k > 0)
    {
        m_baseOffsets[k] = m_front.size() + m_class.m_memberVariables.size() + m_back.size();
        into.push_back(marker(("__" + base->name().str()).c_str(), base));
    }
    for (const MemberVariable* member : base->m_memberVariables)
        into.push_back(copyOf(member));
}

MemberVariable* Class::Layout::copyOf(const MemberVariable* member)
{
    if (const auto* baseMarker = dynamic_cast<const InternalTypeMemberVariable*>(member))
        return marker(member->name().c_str(), baseMarker->baseClass());
    // The base is frozen, so the field's type is known.
    auto* copy = new MemberVariable(m_context, member->name().c_str(), member->storageClass(), 0, false,
                                    Variable::Attribute(3));
    m_children.push_back(copy);
    return copy;
}

InternalTypeMemberVariable* Class::Layout::marker(const char* name, const Class* base)
{
    if (!m_typeSymbol)
    {
        m_typeSymbol = Variable::typeNamed(m_context, m_context->internName(InternalTypeMemberVariable::typeName));
        if (!m_typeSymbol) throw UnresolvableSymbolException(nullptr);
    }
    auto* word = new InternalTypeMemberVariable(m_context, name, base);
    word->setStorageClass(m_typeSymbol);
    m_internal.push_back(word);
    m_children.push_back(word);
    return word;
}

// Each field at the next multiple of its kind's field alignment; the base
// regions then start at their first field.
void Class::Layout::placeFields()
{
    for (const MemberVariable* member : m_members)
    {
        const MachineRep* rep = member->storageClass()->machineRep();
        if (rep == PointerRep::_rep) m_pointerFree = false;
        const uint64_t alignment = std::max<uint64_t>(rep->fieldAlignment, 1);
        m_offsets.push_back((m_fieldsSize + alignment - 1) / alignment * alignment);
        m_fieldsSize = m_offsets.back() + rep->size;
    }
    if (!m_members.empty())
        for (size_t& base : m_baseOffsets)
            base = m_offsets[base];
}

void Class::Layout::commit()
{
    for (Symbol* child : m_children)
        m_class.Symbol::addSymbol(child);
    for (size_t i = 0; i < m_members.size(); ++i)
    {
        m_members[i]->setAddress(int32_t(i));
        m_members[i]->setOffset(m_offsets[i]);
    }
    m_class.m_memberVariables = m_members;
    m_class.m_internalMembers = m_internal;
    m_class.m_baseOffsets = m_baseOffsets;
    m_class.m_fieldsSize = m_fieldsSize + m_class.instanceDataSize();
    if (m_pointerFree)
        m_class.setTypeFlags(AtomicFlag);
    else
        m_class.clearTypeFlags(AtomicFlag);
}

Class::Class(Context* context, const char* name, Class* base) : Type(context, name, PointerRep::_rep)
{
    initClass();
    addSuperClass(base);
}

Class::Class(Context* context, const char* name, const std::vector<const Class*>& bases)
    : Type(context, name, PointerRep::_rep)
{
    initClass();
    for (const Class* base : bases)
        addSuperClass(base);
}

void Class::initClass()
{
    setTypeFlags(MutableObjectFlag);
    clearTypeFlags(PrimitiveFlag);
}

void Class::addSuperClass(const Class* base)
{
    if (!base) return;
    m_superClasses.push_back(base);
    const_cast<Class*>(base)->m_subClasses.push_back(this);
}

void Class::addSymbol(Symbol* symbol)
{
    Type::addSymbol(symbol);
    if (auto* member = dynamic_cast<MemberVariable*>(symbol)) m_memberVariables.push_back(member);
}

Symbol* Class::findSymbol(Name name) const
{
    if (Symbol* own = Type::findSymbol(name)) return own;
    for (const Class* base : m_superClasses)
        if (Symbol* inherited = base->findSymbol(name)) return inherited;
    const std::lock_guard<std::mutex> lock(m_implementationMutex);
    for (const InterfaceImp* implementation : m_interfaceImplementations)
        if (Symbol* declared = implementation->interface->findSymbol(name)) return declared;
    return nullptr;
}

void Class::findSymbols(Name name, std::vector<Symbol*>& out)
{
    Type::findSymbols(name, out);
    for (const Class* base : m_superClasses)
        const_cast<Class*>(base)->findSymbols(name, out);
}

void Class::findSymbols(Name name, std::vector<const Symbol*>& out) const
{
    Type::findSymbols(name, out);
    for (const Class* base : m_superClasses)
        base->findSymbols(name, out);
}

void Class::symbolDependancies(std::vector<const Symbol*>& out) const
{
    resolve();
    for (const MemberVariable* member : m_memberVariables)
        if (const Type* type = member->storageClass()) out.push_back(type);
}

Object* Class::newObject() const { return ClassInstance::allocate(this); }

size_t Class::objectSize() const
{
    freezeConst();
    return m_fieldsSize + sizeof(void*);
}

Value Class::nodeEval(const Node* node, Thread& thread) const { return evalPointer(node, thread); }

void Class::nodeEval(void* out, const Node* node, Thread& thread) const { evalPointer(out, node, thread); }

void Class::deleteObject(Object* object) const { ClassInstance::deallocate(static_cast<ClassInstance*>(object)); }

int Class::match(const Type* t, Bindings& bindings) const
{
    if (const auto* c = dynamic_cast<const Class*>(t)) return c->isA(this) ? 1 : 0;
    return Type::match(t, bindings);
}

void Class::outputValue(std::ostream& out, const Value& value, bool flag) const
{
    Type::outputValue(out, static_cast<void*>(const_cast<Value*>(&value)), flag);
}

void Class::outputValueRecursive(std::ostream& out, void* valuePointer, ValueOutputState& state) const
{
    if (!valuePointer) return;
    auto* object = *static_cast<char**>(valuePointer);
    if (!object)
    {
        out << "nil";
        return;
    }
    out << fullyQualifiedName() << " {";
    if (!state.printed.insert(object).second)
        out << "...ad infinitum...";
    else
    {
        const char* separator = "";
        for (const MemberVariable* member : m_memberVariables)
        {
            if (member->hidden()) continue;
            out << separator;
            separator = ", ";
            member->storageClass()->outputValueRecursive(out, object + sizeof(void*) + member->offset(), state);
        }
    }
    out << "}";
}

const Type* Class::fieldType(size_t index) const
{
    return index < m_memberVariables.size() ? m_memberVariables[index]->storageClass() : nullptr;
}

void* Class::fieldPointer(Object* object, size_t index) const
{
    return index < m_memberVariables.size() ? static_cast<ClassInstance*>(object)->field(index) : nullptr;
}

const void* Class::fieldPointer(const Object* object, size_t index) const
{
    return index < m_memberVariables.size() ? static_cast<const ClassInstance*>(object)->field(index) : nullptr;
}

void Class::constructInstance(void* storage) const { new (storage) ClassInstance(this); }

void Class::copyInstance(void* from, void* to) const { std::memcpy(to, from, objectSize()); }

void Class::freeze()
{
    if (frozen()) return;
    std::lock_guard<std::recursive_mutex> lock(m_freezeMutex);
    // A freeze that comes back to this class on the thread that freezes it
    // finds it under way, as a class marked frozen.
    if (frozen() || m_freezing) return;
    const FlagScope freezing(m_freezing);
    for (const Class* base : m_superClasses)
        const_cast<Class*>(base)->freeze();
    Layout layout(*this);
    layout.commit();
    m_frozen.store(true, std::memory_order_release);
}

bool Class::nebulousIsA(const Class*) const
{
    std::cerr << "IMPLEMENTATION ERROR: Class " << name() << " did not implement Class::nebulousIsA()" << std::endl;
    std::abort();
}

bool Class::isA(const Class* c) const
{
    if (m_nebulous) return nebulousIsA(c);
    if (this == c) return true;
    for (const Class* base : m_superClasses)
        if (base->isA(c)) return true;
    return false;
}

bool Class::substitutable(const Class* c) const
{
    for (const Class* k = this;; k = k->m_superClasses[0])
    {
        if (k == c) return true;
        if (k->m_superClasses.empty() || !k->isA(c)) return false;
    }
}

ClassInstance* Class::dynamicCast(ClassInstance* instance, const Class* target, bool searchOutward) const
{
    if (this == target || m_nebulous) return instance;
    // Nil stays nil: no object has a base part to point into.
    if (!instance) return nullptr;
    freezeConst();
    for (size_t k = 0; k < m_superClasses.size(); ++k)
    {
        auto* part = k == 0 ? instance
                            : reinterpret_cast<ClassInstance*>(reinterpret_cast<char*>(instance) + sizeof(void*) +
                                                               m_baseOffsets[k]);
        if (ClassInstance* found = m_superClasses[k]->dynamicCast(part, target, false)) return found;
    }
    return searchOutward ? castOutward(instance, target) : nullptr;
}

// An instance inside another object is the part of one of that object's
// bases. Objects are collector blocks whose first word is their type, and
// types are collector blocks of their own; a first word that is not one is
// no object's.
ClassInstance* Class::castOutward(ClassInstance* instance, const Class* target) const
{
    char* block = static_cast<char*>(GC_base(instance));
    if (!block || block == reinterpret_cast<char*>(instance)) return nullptr;
    const Type* word = *reinterpret_cast<const Type* const*>(block);
    if (!word || GC_base(const_cast<Type*>(word)) != word) return nullptr;
    const auto* outer = dynamic_cast<const Class*>(word);
    if (!outer) return nullptr;
    auto* outerObject = reinterpret_cast<ClassInstance*>(block);
    if (outer == target) return outerObject;
    const ClassList& bases = outer->m_superClasses;
    if (bases.size() < 2) return nullptr;
    const size_t offset = size_t(reinterpret_cast<char*>(instance) - (block + sizeof(void*)));
    size_t k = 0;
    while (k + 1 < bases.size() && offset >= outer->m_baseOffsets[k + 1])
        ++k;
    auto* part = k == 0 ? outerObject
                        : reinterpret_cast<ClassInstance*>(block + sizeof(void*) + outer->m_baseOffsets[k]);
    return bases[k]->dynamicCast(part, target, false);
}

bool Class::isInBaseClass(const MemberVariable* member) const
{
    for (const Class* base : m_superClasses)
        for (const Symbol* s = base->findSymbol(member->name()); s; s = s->nextOverload())
            if (dynamic_cast<const MemberVariable*>(s)) return true;
    for (const Class* base : m_superClasses)
        if (base->isInBaseClass(member)) return true;
    return false;
}

namespace {

// A method of the signature: the same length, the same return type and the
// same types after the object argument, which is the class's own.
bool sameMethodSignature(const Signature* a, const Signature* b)
{
    if (!a || !b || !a->isResolved() || !b->isResolved() || a->size() != b->size() || a->type(0) != b->type(0))
        return false;
    for (size_t i = 2; i < a->size(); ++i)
        if (a->type(i) != b->type(i)) return false;
    return true;
}

} // namespace

const Function* Class::findFunction(Name name, const Signature* signature) const
{
    for (const Symbol* s = Symbol::findSymbol(name); s; s = s->nextOverload())
    {
        const auto* function = dynamic_cast<const Function*>(s);
        if (function && sameMethodSignature(function->signature(), signature)) return function;
    }
    for (const Class* base : m_superClasses)
        if (const Function* inherited = base->findFunction(name, signature)) return inherited;
    return nullptr;
}

const Function* Class::dynamicLookup(const MemberFunction* method) const
{
    const Signature* signature = method->signature();
    for (const Symbol* s = findSymbol(method->name()); s; s = s->nextOverload())
    {
        const auto* function = dynamic_cast<const MemberFunction*>(s);
        if (function && sameMethodSignature(function->signature(), signature)) return function;
    }
    // An overload of the name here hides the bases' from findSymbol.
    for (const Class* base : m_superClasses)
        if (const Function* inherited = base->dynamicLookup(method)) return inherited;
    return nullptr;
}

void Class::findOverridingFunctions(const MemberFunction* method, std::vector<const MemberFunction*>& out) const
{
    for (const Class* sub : m_subClasses)
    {
        for (const Symbol* s = sub->findSymbol(method->name()); s; s = s->nextOverload())
            if (const auto* function = dynamic_cast<const MemberFunction*>(s)) out.push_back(function);
        sub->findOverridingFunctions(method, out);
    }
}

const InterfaceImp* Class::implementation(const Interface* interface) const
{
    {
        const std::lock_guard<std::mutex> lock(m_implementationMutex);
        auto& cache = m_interfaceImplementations;
        for (size_t i = 0; i < cache.size(); ++i)
        {
            InterfaceImp* found = cache[i];
            if (found->interface != interface) continue;
            // Often-used interfaces move forward.
            if (i > 0) std::swap(cache[i], cache[i - 1]);
            return found;
        }
    }
    // Made without the lock: making it looks the class's functions up.
    InterfaceImp* made = interface->construct(this);
    if (!made) return nullptr;
    const std::lock_guard<std::mutex> lock(m_implementationMutex);
    for (InterfaceImp* known : m_interfaceImplementations)
        if (known->interface == interface) return known;
    m_interfaceImplementations.push_back(made);
    return made;
}

void Class::allMemberVariables(std::vector<MemberVariable*>& out) const
{
    out.insert(out.end(), m_memberVariables.begin(), m_memberVariables.end());
}

} // namespace Qz
