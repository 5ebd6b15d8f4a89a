/*
 * Declares two script interfaces together with the reference type, cast and assignment that
 * variables of an interface type use. Each load() calls declareReferences() first and then adds
 * the member functions. The declarations spell out the module name "test", so they fit only when
 * the interfaces are added to a module of that name. The native default methods share one helper,
 * which returns a fixed text.
 */
#include "TestInterfaces.h"

#include "core/Function.h"
#include "core/ReferenceType.h"
#include "exec/BaseFunctions.h"
#include "exec/Node.h"
#include "types/StringType.h"

#include <string>

namespace Qz {

namespace {

using F = Function;

// The interface's reference type and cast in its scope and its assignment
// globally; their declarations name the interface in the module "test".
void declareReferences(Interface* interface)
{
    Context* c = interface->context();
    const std::string own = interface->name().str();
    // For "sequence" this gives "test.sequence" and, below, "test.sequence&". The prefix is fixed
    // here, not taken from the scope.
    const std::string q = "test." + own;
    const std::string r = q + "&";
    Symbol* scope = interface->scope();
    // Comes first because the cast and the assignment name this reference type in their
    // declarations.
    scope->addSymbol(new ReferenceType(c, (own + "&").c_str(), interface));
    scope->addSymbol(new F(c, own.c_str(), nodeFunc(BaseFunctions::dereference), 0x68, F::DeclReturn, q.c_str(),
                           F::DeclArgs, r.c_str(), F::DeclEnd));
    interface->globalScope()->addSymbol(new F(c, "=", nodeFunc(BaseFunctions::assign), 3, F::DeclReturn, r.c_str(),
                                              F::DeclArgs, r.c_str(), q.c_str(), F::DeclEnd));
}

void* defaultText(const Node& node, Thread& thread, const char* text)
{
    NodeFrame frame(node, thread);
    // Evaluated for its side effects only. The object is not looked at, so a nil one gets the same
    // text instead of an exception.
    node.arg(0)->evalAs<void*>(thread);
    return StringType::of(thread)->allocate(text);
}

} // namespace

BarInterface::BarInterface(Context* context) : Interface(context, "bar_interface") {}

BarInterface::~BarInterface() = default;

void BarInterface::load()
{
    Context* c = context();
    declareReferences(this);
    // Must match the name given to the Interface constructor, as the methods declare their object
    // argument by it.
    const char* self = "test.bar_interface";
    addSymbol(new MemberFunction(c, "bar", nodeFunc(bar), 0, F::DeclReturn, "string", F::DeclArgs, self, F::DeclEnd));
    addSymbol(new MemberFunction(c, "foo", nodeFunc(foo), 0, F::DeclReturn, "string", F::DeclArgs, self, F::DeclEnd));
}

void* BarInterface::bar(const Node& node, Thread& thread)
{
    return defaultText(node, thread, "bar_interface.bar (default implementation)");
}

void* BarInterface::foo(const Node& node, Thread& thread)
{
    return defaultText(node, thread, "bar_interface.foo (default implementation)");
}

SequenceInterface::SequenceInterface(Context* context) : Interface(context, "sequence") {}

SequenceInterface::~SequenceInterface() = default;

void SequenceInterface::load()
{
    Context* c = context();
    declareReferences(this);
    const char* self = "test.sequence";
    // A null function leaves the method without a native body; only its signature is declared.
    addSymbol(new MemberFunction(c, "clear", nullptr, 0, F::DeclReturn, "void", F::DeclArgs, self, F::DeclEnd));
    addSymbol(
        new MemberFunction(c, "push_back", nullptr, 0, F::DeclReturn, "int", F::DeclArgs, self, "int", F::DeclEnd));
    addSymbol(new MemberFunction(c, "pop_back", nullptr, 0, F::DeclReturn, "int", F::DeclArgs, self, F::DeclEnd));
}

} // namespace Qz
