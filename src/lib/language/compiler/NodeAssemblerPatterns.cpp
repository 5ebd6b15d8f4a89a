// The node assembler's patterns: the records the parser builds while it
// reads a pattern, and the declarations and tests that match a value
// against one.
#include "compiler/NodeAssembler.h"

#include "compiler/QzLangContext.h"
#include "compiler/SymbolQueries.h"
#include "exec/StructuralFunctions.h"
#include "core/Class.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/Symbol.h"
#include "core/Type.h"
#include "core/TypePattern.h"
#include "core/Variable.h"
#include "core/VariantTagType.h"
#include "core/VariantType.h"
#include "exec/Node.h"

#include <new>

namespace Qz {

// Patterns live in collected memory, so nobody deletes them, and the pointers they hold keep their
// nodes and sub-patterns alive. GC_MALLOC returns null on failure, which must become an exception
// because the constructor would otherwise run on a null address.
void* NodeAssembler::Pattern::operator new(size_t bytes)
{
    void* p = GC_MALLOC(bytes);
    if (!p) throw std::bad_alloc();
    return p;
}

// A pattern with only a name binds the value to that name; resolvePatterns treats "_" as a
// wildcard.
NodeAssembler::Pattern* NodeAssembler::newPattern(Name name)
{
    auto* pattern = new Pattern();
    pattern->name = name;
    return pattern;
}

// A pattern with a value matches by comparison and binds nothing.
NodeAssembler::Pattern* NodeAssembler::newPattern(Node* value)
{
    auto* pattern = new Pattern();
    pattern->value = value;
    return pattern;
}

// Makes a structured pattern whose elements match the fields of a value. The type pattern is
// searched by name in the global module; if it is not there the result is null, after a report.
NodeAssembler::Pattern* NodeAssembler::newPattern(Pattern* elements, const char* typePatternName)
{
    const Name name = m_context->lookupName(typePatternName);
    TypePattern* typePattern = nullptr;
    for (Symbol* s = name.isNull() ? nullptr : m_context->globalModule()->findSymbol(name); s && !typePattern;
         s = s->nextOverload())
        typePattern = dynamic_cast<TypePattern*>(s);
    if (!typePattern)
    {
        freportError("Bad type pattern in newPattern() (%s)", typePatternName);
        return nullptr;
    }
    auto* pattern = new Pattern();
    pattern->sub = elements;
    pattern->typePattern = typePattern;
    return pattern;
}

// Walks to the end of the list, which must have at least one element.
void NodeAssembler::appendPattern(Pattern* list, Pattern* pattern)
{
    while (list->next)
        list = list->next;
    list->next = pattern;
}

// Nests a flat list into pairs of head and tail, the shape of a linked list cell. With lastIsTail
// false, a, b, c becomes (a, (b, (c, _))), the final "_" accepting whatever follows. With
// lastIsTail true the loop stops one element earlier and gives (a, (b, c)), where c takes the
// whole remainder.
void NodeAssembler::unflattenPattern(Pattern* list, const char* typePatternName, bool lastIsTail)
{
    Pattern* last = list;
    // Each element's successors become one structured pattern: its tail.
    while (last->next && !(lastIsTail && !last->next->next))
    {
        Pattern* rest = newPattern(last->next, typePatternName);
        if (!rest) return;
        last->next = rest;
        last = rest->sub;
    }
    // A single element gets a wildcard tail even when lastIsTail is set, because it has no
    // successor to serve as one.
    if (!lastIsTail || !list->next) last->next = newPattern(m_context->internName("_"));
}

// Produces the node that binds and tests a value against one pattern, calling itself for the
// elements through resolvePatternList. The cases are tried in order: constructor, structure, name
// or wildcard, and constant. Null means the pattern could not be built.
Node* NodeAssembler::resolvePatterns(Pattern* pattern, Node* value)
{
    // Bindings take the type of their value; a global let binds globals.
    m_declarationType = nullptr;
    if (!value) return nullptr;
    if (const Type* tag = pattern->constructorType)
    {
        Node* converted = cast(value, tag);
        if (!converted)
        {
            freportError("Unable to cast \"%s\" to \"%s\"", qualifiedName(value->type()).c_str(),
                         qualifiedName(tag).c_str());
            return nullptr;
        }
        // The payload of the tag is taken out with "__unpack" and replaces the value for the steps
        // below. A tag without payload has nothing further to match, so the unpacking call is the
        // whole result.
        const Function* unpack = firstFunctionIn(tag, m_context->lookupName("__unpack"));
        if (!unpack) return nullptr;
        NodeList argument = newNodeList(converted);
        value = callFunction(unpack, argument);
        removeNodeList(argument);
        const auto* variantTag = dynamic_cast<const VariantTagType*>(tag);
        if (!value || (variantTag && !variantTag->hasPayload())) return value;
    }
    if (pattern->sub)
    {
        if (!pattern->typePattern->match(value->type()))
        {
            freportError("Pattern will not match against type \"%s\", requires match of type pattern \"%s\"",
                         qualifiedName(value->type()).c_str(), qualifiedName(pattern->typePattern).c_str());
            return nullptr;
        }
        // The value is stored in a hidden variable, so its expression runs once although each
        // element reads a field from it.
        const Name hidden = uniqueNameInScope("__var");
        Node* declaration = declareInitializer(hidden, value);
        Variable* holder = declaration ? findTypeInScope<Variable>(hidden) : nullptr;
        if (!holder) return nullptr;
        NodeList nodes = resolvePatternList(pattern->sub, value, holder);
        // Nil (an empty list) fails the pattern instead of raising an
        // exception when its fields are read.
        if (!holder->storageClass()->isPrimitive())
        {
            NodeList operands = newNodeList(dereferenceVariable(holder));
            operands.vector->push_back(constant(m_context->nilType()));
            Node* notNil = patternTest(callControlFunction("neq", operands));
            removeNodeList(operands);
            if (!notNil)
            {
                removeNodeList(nodes);
                return nullptr;
            }
            // Both insertions go to the front, so the block runs in the order declaration, nil
            // test, elements. The test needs the variable to be set, and the field reads need the
            // test to have passed.
            insertNodeAtFront(nodes, notNil);
        }
        insertNodeAtFront(nodes, declaration);
        Node* block = callBestOverloadedFunction(static_cast<QzLangContext*>(m_context)->statementListFunction, nodes);
        removeNodeList(nodes);
        return block;
    }
    if (!pattern->value)
    {
        // A wildcard still declares a variable, so the value is evaluated. Its unique name lets
        // several "_" stand in one pattern.
        const bool wildcard = pattern->name == m_context->internName("_");
        return declareInitializer(wildcard ? uniqueNameInScope("__any") : pattern->name, value);
    }
    return patternTest(binaryOperator(value->type() == m_context->nilType() ? "eq" : "==", value, pattern->value));
}

// Wraps a comparison so that its result decides whether the pattern matches. A null test passes
// through, so callers can hand over the result of a failed lookup unchecked.
Node* NodeAssembler::patternTest(Node* test)
{
    if (!test) return nullptr;
    NodeList argument = newNodeList(test);
    Node* check = callBestFunction("__bool_pattern_test", argument);
    removeNodeList(argument);
    return check;
}

// Matches the elements with the fields of the holder's class by position. The second parameter is
// unused; fields are read from the holder.
NodeList NodeAssembler::resolvePatternList(Pattern* elements, Node*, Variable* holder)
{
    NodeList nodes = emptyNodeList();
    const Type* type = holder->storageClass();
    if (const auto* aggregate = dynamic_cast<const Class*>(type))
    {
        // The class is frozen before its member variables are listed and counted.
        const_cast<Class*>(aggregate)->freeze();
        const auto& fields = aggregate->memberVariables();
        int count = 0;
        for (const Pattern* p = elements; p; p = p->next)
            ++count;
        // The counts must be equal: each pair made by unflattenPattern needs a class with exactly
        // two fields.
        if (size_t(count) != fields.size())
        {
            freportError("Number of patterns (%d) does not match number of fields (%d) in type \"%s\"", count,
                         int(fields.size()), qualifiedName(type).c_str());
            return nodes;
        }
        size_t i = 0;
        for (Pattern* p = elements; p; p = p->next, ++i)
        {
            // The holder is read anew for each field, since dereferenceLValue changes the nodes it
            // is given.
            Node* field = referenceMemberVariable(fields[i], dereferenceVariable(holder));
            Node* node = field ? resolvePatterns(p, dereferenceLValue(field)) : nullptr;
            if (!node)
            {
                removeNodeList(nodes);
                return emptyNodeList();
            }
            nodes.vector->push_back(node);
        }
        return nodes;
    }
    // A variant has no fields to take apart here, so no element nodes are added.
    if (dynamic_cast<const VariantType*>(type)) return nodes;
    freportError("pattern cannot match type \"%s\"", type && !type->name().isNull() ? type->name().c_str() : "");
    return nodes;
}

} // namespace Qz
