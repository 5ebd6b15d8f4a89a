// The node assembler's unions: the union type with its reference type,
// conversion and assignment, and its tags with the constructors generated
// from the payload type's own.
#include "compiler/NodeAssembler.h"

#include "compiler/SymbolQueries.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/ReferenceType.h"
#include "core/Variable.h"
#include "core/VariantTagType.h"
#include "core/VariantType.h"
#include "exec/BaseFunctions.h"
#include "exec/Node.h"

#include <string>
#include <vector>

namespace Qz {

namespace {

using Functions = std::vector<const Function*>;

// The payload's constructors: the functions of its name in its enclosing
// scope that return it, then those it holds itself.
Functions payloadConstructors(const Type* payload)
{
    Functions out;
    const Symbol* enclosing = payload->scope();
    // Walks all overloads of the payload's name. A payload without an enclosing scope starts with
    // null and skips the loop.
    for (const Symbol* s = enclosing ? enclosing->findSymbol(payload->name()) : nullptr; s; s = s->nextOverload())
    {
        const auto* f = dynamic_cast<const Function*>(s);
        const Type* returned = f ? f->returnType() : nullptr;
        // Comparing qualified names keeps N.T returning N.T and drops a function that merely
        // shares the short name but returns another type.
        if (returned && f->fullyQualifiedName() == returned->fullyQualifiedName()) out.push_back(f);
    }
    std::vector<const Symbol*> own;
    payload->findSymbols(payload->name(), own);
    // The scope test keeps only functions declared directly in the payload, whatever else the
    // search by name has found.
    for (const Symbol* s : own)
        if (const auto* f = dynamic_cast<const Function*>(s); f && f->scope() == payload) out.push_back(f);
    return out;
}

// A copy of the payload value itself, or a constructor over type patterns,
// makes no constructor of the tag.
bool wrapsIntoTag(const Function* f, const Type* payload)
{
    // A constructor without arguments passes both tests, so the tag can then be built without
    // arguments too. One taking only the payload or its reference is refused, since the tag's own
    // function that wraps a payload value already covers that case.
    const int n = f->numArgs();
    if (n == 1 && (f->argType(0) == payload || f->argType(0) == payload->referenceType())) return false;
    for (int i = 0; i < n; ++i)
        if (!f->argType(i) || f->argType(i)->isPattern()) return false;
    return true;
}

} // namespace

// Declares the union and what makes it usable as a variable. For U these are the type U&, a cast
// from U& to U, and an assignment that takes U& and U and returns U&. The union's scope is left
// open for its tags, so the caller has to pop it.
VariantType* NodeAssembler::declareVariantType(const char* name)
{
    auto* variant = new VariantType(m_context, name);
    Symbol* into = scope();
    into->addSymbol(variant);
    auto* reference = new ReferenceType(m_context, (std::string(name) + "&").c_str(), variant);
    into->addSymbol(reference);
    // The functions below name their types by string. The qualified names are therefore taken
    // after both types have been added to their scope, which is part of the name.
    const std::string u = qualifiedName(variant);
    const std::string r = qualifiedName(reference);
    Symbol* root = variant->globalScope();
    root->addSymbol(new Function(m_context, name, nodeFunc<void*>(BaseFunctions::dereference), Function::AttrCast,
                                 Function::DeclReturn, u.c_str(), Function::DeclArgs, r.c_str(), Function::DeclEnd));
    root->addSymbol(new Function(m_context, "=", nodeFunc<void*>(BaseFunctions::assign),
                                 Function::AttrOperator | Function::AttrAssign, Function::DeclReturn, r.c_str(),
                                 Function::DeclArgs, r.c_str(), u.c_str(), Function::DeclEnd));
    // declareVariantTagType looks for the union in the current scope and reports an error when it
    // finds anything else there.
    pushScope(variant, true);
    return variant;
}

// Adds a tag to the union whose scope is current. For a tag with a payload it also generates one
// constructor per suitable payload constructor, which builds the payload from the same parameters
// and wraps it. Returns null after an error.
VariantTagType* NodeAssembler::declareVariantTagType(const char* tag, const Type* payload)
{
    auto* variant = dynamic_cast<VariantType*>(scope());
    if (!variant)
    {
        freportError("Variant Tag \"%s\" of type \"%s\" cannot be declared in this scope (\"%s\")", tag,
                     qualifiedName(payload).c_str(), qualifiedName(scope()).c_str());
        return nullptr;
    }
    // A tagged value holds its payload in place: a type whose values have
    // no size of their own there (a union, an interface) would overrun it.
    if (!payload->isPrimitive() && payload->machineRep() != voidType()->machineRep() && payload->objectSize() == 0)
    {
        freportError("Variant Tag \"%s\" cannot hold a value of type \"%s\"", tag, qualifiedName(payload).c_str());
        return nullptr;
    }
    auto* tagType = new VariantTagType(m_context, tag, payload);
    variant->addSymbol(tagType);
    if (!tagType->hasPayload()) return tagType;
    // Looked up before the loop, because the loop adds more functions with the tag's name to the
    // same type and the lookup takes the first.
    const Function* wrap = firstFunctionIn(tagType, tagType->name());
    for (const Function* f : payloadConstructors(payload))
    {
        if (!wrapsIntoTag(f, payload)) continue;
        const int n = f->numArgs();
        // Such a constructor expects the object to fill as its first argument. The tag's
        // constructor hides it: for one taking T and an int, it takes just the int and gets the T
        // from __allocate.
        const bool receiver = f->scope() == payload && n > 1 && f->argType(0) == payload;
        const Function* allocate = receiver ? firstFunctionIn(payload, m_context->lookupName("__allocate")) : nullptr;
        if (receiver && !allocate)
        {
            freportError("Internal failure generating union constructor %s: __allocate() not found in type %s",
                         (qualifiedName(tagType) + "." + tag).c_str(), qualifiedName(f).c_str());
            return nullptr;
        }
        // Collected storage: until the constructor holds them, the parameters are referenced only from here.
        Function::ParameterList parameters;
        // Names follow the position in the payload constructor, so without the receiver the first
        // parameter is _1, not _0.
        for (int k = receiver ? 1 : 0; k < n; ++k)
            parameters.push_back(new ParameterVariable(m_context, ("_" + std::to_string(k)).c_str(), f->argType(k), 3));
        // The generated function needs its own frame, or its parameters would take slots in the
        // frame being assembled around it. This call is paired with endStackFrame below, as
        // pushScope is with popScope.
        newStackFrame();
        // Created with a null body, because the body refers to the parameters and can be assembled
        // only once the function is in scope and they are declared.
        auto* constructor = new Function(
            m_context, tag, variant, int(parameters.size()), parameters.data(), static_cast<Node*>(nullptr),
            Function::AttrCast | Function::AttrPure | Function::AttrNoSideEffects | Function::AttrNotArchived);
        tagType->addSymbol(constructor);
        pushScope(constructor, true);
        SymbolList declared = emptySymbolList();
        for (ParameterVariable* p : parameters)
            declared.vector->push_back(p);
        declareParameters(declared);
        removeSymbolList(declared);

        NodeList arguments = emptyNodeList();
        if (receiver)
        {
            NodeList none = emptyNodeList();
            // The allocated object goes in first, ahead of the parameters, which puts it in the
            // receiver's position.
            arguments.vector->push_back(callBestOverloadedFunction(allocate, none));
        }
        for (ParameterVariable* p : parameters)
            arguments.vector->push_back(dereferenceVariable(p));
        Node* payloadValue = callFunction(f, arguments);
        removeNodeList(arguments);
        NodeList wrapped = newNodeList(payloadValue);
        // Two calls are nested: the payload constructor runs first and its result is the single
        // argument of the wrapping function.
        Node* body = payloadValue && wrap ? callFunction(wrap, wrapped) : nullptr;
        removeNodeList(wrapped);

        constructor->setBody(body);
        // The frame is closed only after the body has been built, so that slots the body's
        // assembly added are counted too.
        constructor->setFrameSize(endStackFrame());
        popScope();
    }
    return tagType;
}

} // namespace Qz
