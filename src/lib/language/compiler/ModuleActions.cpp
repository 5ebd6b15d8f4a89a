/*
 * Turns the parser's module rules into operations on the assembler that the scanner carries.
 * Opening a body pushes a declaration scope and then a stack frame; moduleBody or abandonModule
 * must later close both, the frame first. A null module from require stops use before it pushes a
 * scope.
 */
#include "compiler/ModuleActions.h"

#include "compiler/Parse.h"
#include "compiler/Scanner.h"
#include "compiler/StatementActions.h"
#include "core/Context.h"
#include "modules/Module.h"

#include <string>

namespace Qz::ModuleActions {

namespace {

NodeAssembler& assembler(void* scanner) { return *static_cast<Scanner*>(scanner)->assembler(); }

} // namespace

Symbol* openModule(void* scanner, Name name)
{
    NodeAssembler& a = assembler(scanner);
    a.pushModuleScope(name);
    a.newStackFrame();
    // pushModuleScope returns nothing, so the module it found or made is read back as the
    // innermost declaration scope.
    return a.scope();
}

Symbol* reopenModule(void* scanner, Symbol* module)
{
    NodeAssembler& a = assembler(scanner);
    a.pushScope(module, true);
    a.newStackFrame();
    return module;
}

Node* moduleBody(void* scanner, Symbol* module, NodeList statements)
{
    NodeAssembler& a = assembler(scanner);
    // The frame closes while the module is still the current scope, because the initialisation
    // function is made there; the list is cut only once its nodes have been used.
    Node* initialisation = a.endStackFrame(statements);
    a.removeNodeList(statements);
    StatementActions::closeScope(scanner, module);
    return initialisation;
}

void abandonModule(void* scanner, Symbol* module)
{
    assembler(scanner).endStackFrame();
    StatementActions::closeScope(scanner, module);
}

Symbol* require(void* scanner, Name name)
{
    NodeAssembler& a = assembler(scanner);
    Module* module = Module::load(name, a.process(), a.context());
    if (!module) ModuleLocationError(scanner, name.c_str());
    return module;
}

Symbol* use(void* scanner, Name name)
{
    Symbol* module = require(scanner, name);
    return module ? useScope(scanner, module) : nullptr;
}

Symbol* useScope(void* scanner, Symbol* scope)
{
    // The false flag makes the entry transparent: scope() passes over it, so declarations still go
    // to the enclosing scope.
    assembler(scanner).pushScope(scope, false);
    return scope;
}

void beginDocumentationBlock(void* scanner)
{
    NodeAssembler& a = assembler(scanner);
    a.setDocumentationModule(a.scope());
}

void endDocumentationBlock(void* scanner) { assembler(scanner).setDocumentationModule(nullptr); }

void document(void* scanner, Name name, Object* text, Type* type)
{
    assembler(scanner).addDocumentation(name, text, type);
}

Name qualifiedName(void* scanner, Name left, Name right)
{
    return assembler(scanner).context()->internName(left.str() + "." + right.str());
}

} // namespace Qz::ModuleActions
