/*
 * Binds names to a type and an address for stack slots, parameters, globals and members, and works
 * out the type that a node using such a variable yields. The type is given at construction or
 * looked up later from a stored name; code here reaches it through storageClass() and must allow
 * for null. For stack, global and member variables, a node's function is compared with the
 * reference functions of a representation: a match means the node yields an address, so the answer
 * is the reference type.
 */
#include "core/Variable.h"

#include "core/Context.h"
#include "core/ReferenceType.h"
#include "exec/MachineRep.h"

#include <cstring>
#include <ostream>

namespace Qz {

// Of the attributes only the ImplicitType bit is kept: 8 gives implicitType() true, 3 gives false
// since 3 & 8 is 0.
Variable::Variable(Context* context, const char* name, const Type* type, int32_t address, unsigned attributes)
    : Symbol(context, name), m_storageClass(type), m_address(address), m_implicitType(attributes & ImplicitType)
{
}

// A null storage class marks the variable as unresolved; the interned name is what
// resolveSymbols() later searches for.
Variable::Variable(Context* context, const char* name, const char* typeName, int32_t address, unsigned attributes)
    : Symbol(context, name), m_storageClass(nullptr), m_storageClassName(context->internName(typeName)),
      m_address(address), m_implicitType(attributes & ImplicitType)
{
}

const Type* Variable::storageClass() const
{
    // A type once set is returned without another search, while a failed search leaves null, so
    // the next call tries again.
    if (!m_storageClass) resolve();
    return m_storageClass;
}

Name Variable::storageClassName() const
{
    const Type* type = storageClass();
    // Falls back to the stored name so that an unresolved variable can still be printed.
    return type ? type->fullyQualifiedName() : m_storageClassName;
}

void Variable::setStorageClass(const Type* type) { m_storageClass = type; }

const Type* Variable::typeNamed(const Context* context, Name name)
{
    std::vector<const Type*> found;
    Type::typesNamed(context, name, found);
    // Two matches are treated like none: an ambiguous name stays unresolved instead of taking
    // whichever type was found first.
    return found.size() == 1 ? found[0] : nullptr;
}

bool Variable::resolveSymbols() const
{
    // The search is skipped when a type is present, so one given by setStorageClass() is not
    // replaced by a lookup of the old name.
    if (!m_storageClass) m_storageClass = typeNamed(context(), m_storageClassName);
    return m_storageClass != nullptr;
}

void Variable::output(std::ostream& out) const
{
    out << fullyQualifiedName() << " (" << storageClassName() << ")";
}

void Variable::symbolDependancies(std::vector<const Symbol*>& out) const
{
    // An unresolved variable adds nothing, so the list gets no null entry from here.
    if (const Type* type = storageClass()) out.push_back(type);
}

void Variable::outputUse(std::ostream& out, const Node* node, const char* kind) const
{
    // A null node, or one without a type, prints an empty type name. The kind carries its own
    // spaces: type "int", kind " stack " and name "x" give "int stack x".
    const Type* type = node ? node->type() : nullptr;
    out << (type ? type->name() : Name()) << kind << name();
}

namespace {

// Names that are words of the code generated from mangled names.
const char* const reservedWords[] = {"this",   "auto",    "case",   "throw",   "catch",    "class",    "switch",
                                     "return", "public",  "default", "private", "template", "protected"};

} // namespace

std::string Variable::safeMangledName() const
{
    const Name n = name();
    // Tested before the loop, because strcmp needs a real string.
    if (n.isNull()) return "$noname$";
    // Only a whole-word match is changed: "this" becomes "__this", while "thisOne" is returned as
    // it is.
    for (const char* word : reservedWords)
        if (std::strcmp(n.c_str(), word) == 0) return std::string("__") + word;
    return n.str();
}

const Type* Variable::nodeReturnType(const Node*) const
{
    const Type* type = storageClass();
    if (!type) return nullptr;
    // A type without a reference type is returned itself, unlike in typeOfNode(), which gives null
    // for a reference node of such a type.
    return type->referenceType() ? type->referenceType() : type;
}

const Type* Variable::typeOfNode(const Node* node, NodeFunc referenceFunc) const
{
    const Type* type = storageClass();
    if (!type) return nullptr;
    // The node must not be null here. A function other than the reference function means the node
    // yields the value itself.
    return node->func == referenceFunc ? type->referenceType() : type;
}

const Type* StackVariable::nodeReturnType(const Node* node) const
{
    const Type* type = storageClass();
    // A pattern type answers for itself, before its machine representation is asked for a
    // reference function.
    if (type && type->isPattern()) return type->nodeReturnType(node);
    return type ? typeOfNode(node, type->machineRep()->referenceStack) : nullptr;
}

std::string StackVariable::mangledName() const { return safeMangledName(); }

void StackVariable::output(std::ostream& out) const
{
    Variable::output(out);
    out << " (on stack)";
}

void StackVariable::outputNode(std::ostream& out, const Node* node) const { outputUse(out, node, " stack "); }

// The attributes argument is not used: the base gets a fixed 3, which lacks the ImplicitType bit,
// so a parameter's type is not implicit. The slot is 0 until setAddress() is called.
ParameterVariable::ParameterVariable(Context* context, const char* name, const Type* type, unsigned)
    : StackVariable(context, name, type, 0, 3), m_hasDefault(false)
{
}

ParameterVariable::ParameterVariable(Context* context, const char* name, const char* typeName, unsigned)
    : StackVariable(context, name, typeName, 0, 3), m_hasDefault(false)
{
}

// The flag is kept apart from the value, so a default that is itself an empty Value still counts.
// setDefaultValue() changes the value only and does not make a parameter optional.
ParameterVariable::ParameterVariable(Context* context, const char* name, const Type* type, unsigned,
                                     const Value& defaultValue)
    : StackVariable(context, name, type, 0, 3), m_defaultValue(defaultValue), m_hasDefault(true)
{
}

ParameterVariable::ParameterVariable(Context* context, const char* name, const char* typeName, unsigned,
                                     const Value& defaultValue)
    : StackVariable(context, name, typeName, 0, 3), m_defaultValue(defaultValue), m_hasDefault(true)
{
}

void ParameterVariable::output(std::ostream& out) const
{
    // Calls Variable's version, not StackVariable's, so that " (on stack)" is not printed as well:
    // "x (int) (parameter)".
    Variable::output(out);
    out << " (parameter)";
}

// Starts like a plain parameter, with slot 0 and no default; the captured local is null until
// setCaptured().
FreeVariable::FreeVariable(Context* context, const char* name, const Type* type)
    : ParameterVariable(context, name, type, 3)
{
}

void FreeVariable::output(std::ostream& out) const
{
    Variable::output(out);
    out << " (free parameter)";
}

GlobalVariable::GlobalVariable(Context* context, const char* name, const Type* type, int32_t index,
                               unsigned attributes, Node* initializer)
    : Variable(context, name, type, index, attributes), m_initializer(initializer)
{
}

const Type* GlobalVariable::nodeReturnType(const Node* node) const
{
    const Type* type = storageClass();
    // The type is tested first because the reference function comes from its own representation.
    return type ? typeOfNode(node, type->machineRep()->referenceGlobal) : nullptr;
}

void GlobalVariable::output(std::ostream& out) const
{
    Variable::output(out);
    out << " (global)";
}

void GlobalVariable::outputNode(std::ostream& out, const Node* node) const { outputUse(out, node, " global "); }

// The offset stays 0 until setOffset() is called, so it means nothing before the class is laid
// out.
MemberVariable::MemberVariable(Context* context, const char* name, const Type* type, int32_t index, bool hidden,
                               Attribute attributes)
    : Variable(context, name, type, index, attributes), m_offset(0), m_hidden(hidden)
{
}

MemberVariable::MemberVariable(Context* context, const char* name, const char* typeName, int32_t index,
                               bool hidden, Attribute attributes)
    : Variable(context, name, typeName, index, attributes), m_offset(0), m_hidden(hidden)
{
}

std::string MemberVariable::mangledName() const { return safeMangledName(); }

// Leaves out the type, so printing a member does not start a search for an unresolved one.
void MemberVariable::output(std::ostream& out) const { out << fullyQualifiedName() << " (member)"; }

void MemberVariable::outputNode(std::ostream& out, const Node* node) const { outputUse(out, node, " member "); }

// A node yields the member's address when its function is one of the
// reference functions of the enclosing type's representation.
const Type* MemberVariable::nodeReturnType(const Node* node) const
{
    // The scope may be something other than a type, or null; the cast then gives null and the node
    // has no type.
    const auto* owner = dynamic_cast<const Type*>(scope());
    if (!owner) return nullptr;
    const Type* type = storageClass();
    if (!type) return nullptr;
    const MachineRep* rep = owner->machineRep();
    // The representation is the owner's, not the member type's, since the owner decides how a
    // field is reached. The test of func keeps a node without a function from matching a reference
    // function that is null.
    if (node->func && (node->func == rep->referenceMember || node->func == rep->referenceClassMember))
        return type->referenceType();
    return type;
}

// Passes the type by name, so it is looked up when first asked for and the variable can be made
// before that type exists.
InternalTypeMemberVariable::InternalTypeMemberVariable(Context* context, const char* name, const Class* baseClass)
    : MemberVariable(context, name, typeName, 0, true, Attribute(3)), m_baseClass(baseClass)
{
}

// The given attributes only decide whether the member is hidden. The base gets a fixed 3, so even
// ImplicitType (8) makes a hidden member whose implicitType() is false.
FunctionMemberVariable::FunctionMemberVariable(Context* context, const char* name, const Type* type,
                                               const Function* reference, const Function* extract, int32_t index,
                                               Attribute attributes)
    : MemberVariable(context, name, type, index, attributes != 0, Attribute(3)), m_reference(reference),
      m_extract(extract)
{
}

FunctionMemberVariable::FunctionMemberVariable(Context* context, const char* name, const char* typeName,
                                               const Function* reference, const Function* extract, int32_t index,
                                               Attribute attributes)
    : MemberVariable(context, name, typeName, index, attributes != 0, Attribute(3)), m_reference(reference),
      m_extract(extract)
{
}

} // namespace Qz
