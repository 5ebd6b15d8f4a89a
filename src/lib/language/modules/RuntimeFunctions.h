#ifndef QZ_MODULES_RUNTIMEFUNCTIONS_H
#define QZ_MODULES_RUNTIMEFUNCTIONS_H

#include <string>

namespace Qz {

class Declarations;
class Node;
class Object;
class Thread;
class Type;

// The declarations of the runtime module, in the order it publishes them.
namespace RuntimeFunctions {

// Into "gc": collection, statistics, call-on-collect, enable and disable,
// and the allocation policies.
void declareGcFunctions(Declarations& d);
// Into "runtime": eval, varying sizes, the symbol dump, layout, machine and
// stack facts, exit, module locations, backtrace, module loading, names,
// function lookup and the build strings.
void declareSystemFunctions(Declarations& d);
// Into "runtime": the symbol handles' tests, conversions and queries.
void declareSymbolFunctions(Declarations& d);
// Into the global scope: "==" and "!=" of symbol handles.
void declareSymbolOperators(Declarations& d);

// The result type of the call's function: the list or tuple type to build.
const Type* resultType(const Node& node);
// A new string of the context's string type.
Object* newString(Thread& thread, const std::string& text);
// The string argument's text; NilArgumentException for nil.
const char* textArg(Thread& thread, void* string);

} // namespace RuntimeFunctions

} // namespace Qz

#endif
