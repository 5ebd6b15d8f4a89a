/*
 * Registers the built-in object interface with a context: load() puts the reference type and its
 * dereference into the scope that holds the interface, identity into the interface itself, and
 * assignment into the global scope.
 */
#include "types/ObjectInterface.h"

#include "core/Function.h"
#include "core/ReferenceType.h"
#include "exec/BaseFunctions.h"

#include <string>

namespace Qz {

ObjectInterface::ObjectInterface(Context* context) : Interface(context, "object") {}

void ObjectInterface::load()
{
    Context* c = context();
    const std::string o = fullyQualifiedName().str();
    const std::string r = o + "&";
    scope()->addSymbols(new ReferenceType(c, (name().str() + "&").c_str(), this),
                        new Function(c, name().str().c_str(), nodeFunc(BaseFunctions::dereference), 0x68,
                                     Function::DeclReturn, o.c_str(), Function::DeclArgs, r.c_str(), Function::DeclEnd),
                        nullptr);
    addSymbol(new MemberFunction(c, "identity", nodeFunc(identity), 0, Function::DeclReturn, o.c_str(),
                                 Function::DeclArgs, o.c_str(), Function::DeclEnd));
    globalScope()->addSymbol(new Function(c, "=", nodeFunc(BaseFunctions::assign), 0x3, Function::DeclReturn,
                                          r.c_str(), Function::DeclArgs, r.c_str(), o.c_str(), Function::DeclEnd));
}

// The argument is evaluated once, as a pointer, and handed back without being read through, so nil
// comes out as nil. No thread state is touched apart from what the evaluation itself does.
void* ObjectInterface::identity(const Node& node, Thread& thread) { return node.arg(0)->evalAs<void*>(thread); }

} // namespace Qz
