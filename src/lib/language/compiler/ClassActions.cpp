/*
 * Builds types and literals for the parser through the scanner's NodeAssembler. A type takes two
 * steps: prolog() declares it before its body is read, and declaration() closes it afterwards. The
 * lists passed in belong to these actions, which drop them on success and on failure alike.
 */
#include "compiler/ClassActions.h"

#include "compiler/Parse.h"
#include "compiler/Scanner.h"
#include "compiler/SymbolQueries.h"
#include "core/Class.h"
#include "core/Interface.h"

namespace Qz::ClassActions {

namespace {

NodeAssembler& assembler(void* scanner) { return *static_cast<Scanner*>(scanner)->assembler(); }

} // namespace

Symbol* prolog(void* scanner, bool isInterface, Name name, SymbolList bases)
{
    NodeAssembler& a = assembler(scanner);
    // A second type of the name would make every use of the name ambiguous.
    if (const Type* known = typeDeclaredIn(a.scope(), name))
    {
        // The known type's full name is reported, which shows where the clash lies. Nothing has
        // been declared yet, so only the list needs dropping.
        ParseError(scanner, "Declaration of \"%s\" shadows existing declaration.", known->fullyQualifiedName().c_str());
        a.removeSymbolList(bases);
        return nullptr;
    }
    Symbol* type = isInterface ? static_cast<Symbol*>(a.declareInterface(name.c_str(), bases))
                               : static_cast<Symbol*>(a.declareClass(name.c_str(), bases, false));
    a.removeSymbolList(bases);
    return type;
}

Symbol* declaration(void* scanner, Symbol* type, NodeList body)
{
    NodeAssembler& a = assembler(scanner);
    a.removeNodeList(body);
    a.popScope();
    // Defaults are generated only once the body has been read and its scope left. A symbol that is
    // neither a class nor an interface gets none.
    if (auto* object = dynamic_cast<Class*>(type)) a.generateDefaults(object);
    else if (auto* interface = dynamic_cast<Interface*>(type)) a.generateDefaults(interface);
    return type;
}

Node* tuple(void* scanner, NodeList elements)
{
    NodeAssembler& a = assembler(scanner);
    // A single element is taken out before the list is dropped and gets no tuple node around it;
    // an empty list goes to tupleNode() too.
    Node* node = elements.size() == 1 ? elements[0] : a.tupleNode(elements);
    a.removeNodeList(elements);
    return node;
}

Node* list(void* scanner, NodeList elements)
{
    NodeAssembler& a = assembler(scanner);
    Node* node = a.listNode(elements);
    a.removeNodeList(elements);
    return node;
}

} // namespace Qz::ClassActions
