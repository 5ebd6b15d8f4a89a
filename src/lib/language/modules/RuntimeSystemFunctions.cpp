// The runtime module's functions about the running system: evaluation of
// text, varying sizes, the symbol dump, layout, machine and stack facts,
// exit, module locations, the backtrace, module loading, names, function
// lookup and the build strings. Each node function evaluates its arguments
// in order.

#include "modules/RuntimeFunctions.h"

#include "core/ClassInstance.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/List.h"
#include "core/ListType.h"
#include "core/SymbolTable.h"
#include "core/TupleType.h"
#include "core/Variable.h"
#include "exec/Exception.h"
#include "exec/MachineRep.h"
#include "exec/QzProcess.h"
#include "exec/Thread.h"
#include "modules/Module.h"
#include "modules/RuntimeModule.h"
#include "types/Declarations.h"
#include "types/StringType.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace Qz {

namespace RuntimeFunctions {

// Valid only for a node whose symbol is the called Function, since the cast is unchecked. For a
// function declared with "[int]" it gives that list type.
const Type* resultType(const Node& node) { return static_cast<const Function*>(node.symbol)->returnType(); }

Object* newString(Thread& thread, const std::string& text) { return StringType::of(thread)->allocate(text); }

// Returns the string object's own text without making a copy, so the pointer must not be used
// after that object is gone.
const char* textArg(Thread& thread, void* string)
{
    if (!string) throw NilArgumentException(thread, nullptr);
    return static_cast<const StringType::String*>(string)->text;
}

} // namespace RuntimeFunctions

namespace {

using namespace RuntimeFunctions;

Context* contextOf(Thread& thread) { return thread.process->context; }
Symbol* globalOf(Thread& thread) { return contextOf(thread)->globalModule(); }

// T has to be the native form of the declared parameter type: int32_t for int, bool for bool, and
// void* for strings, lists and names.
template <typename T>
T arg(const Node& node, int i, Thread& thread)
{
    return node.arg(i)->evalAs<T>(thread);
}

// A new tuple of the type with each field's native value copied from `fields`.
ClassInstance* newTuple(const TupleType* type, const std::vector<const void*>& fields)
{
    // `fields` holds addresses of values, in the order of the tuple's elements. The byte count
    // comes from the element type, so each address must point to a value of that native type: a
    // string needs the address of an Object pointer, an int that of an int32_t. There may be fewer
    // fields than elements, not more.
    ClassInstance* tuple = ClassInstance::allocate(type);
    if (!tuple) throw BadInternalListCallException(nullptr);
    for (size_t k = 0; k < fields.size(); ++k)
        std::memcpy(type->fieldPointer(tuple, k), fields[k], type->elements()[k]->machineRep()->size);
    return tuple;
}

const ListType* listResult(const Node& node) { return static_cast<const ListType*>(resultType(node)); }

void* intList(const Node& node, Thread& thread, const std::vector<int32_t>& values)
{
    List list(thread.process, listResult(node));
    for (const int32_t& value : values)
        list.appendValue(&value);
    return list.head();
}

// Resolves all the named modules before evaluating anything, so an unknown module name raises
// without any of the text having run. The script receives the printed form of the result, not the
// value.
void* eval(const Node& node, Thread& thread)
{
    void* text = arg<void*>(node, 0, thread);
    auto* modules = static_cast<ClassInstance*>(arg<void*>(node, 1, thread));
    // Checked only after both arguments are evaluated, so side effects of the module list
    // expression happen even when the text is nil.
    const char* source = textArg(thread, text);
    Context* context = contextOf(thread);
    Context::ModuleList found;
    // A nil list has no cells, so the loop is skipped and the text is evaluated with no extra
    // modules.
    for (ClassInstance* cell = modules; cell; cell = ListType::nextOf(cell))
    {
        void* element;
        // The cell stores the string pointer as raw bytes, so it is copied out before use. A nil
        // element raises in textArg on the next line.
        std::memcpy(&element, ListType::valueOf(cell), sizeof element);
        const char* moduleName = textArg(thread, element);
        // A text with no known name gives a null Name. The search is then skipped, and the module
        // is reported as missing.
        const Name name = context->lookupName(moduleName);
        Symbol* head = name.isNull() ? nullptr : globalOf(thread)->findSymbolByQualifiedName(name, true);
        const Module* module = nullptr;
        // A module may share its name with other symbols, so the chain is walked from its start
        // until the first Module.
        for (Symbol* s = head ? head->firstOverload() : nullptr; s && !module; s = s->nextOverload())
            module = dynamic_cast<const Module*>(s);
        if (!module)
            throw ProgramException(thread, std::string("runtime.eval: no module named ") + moduleName, nullptr);
        found.push_back(module);
    }
    const TypedValue result = context->evalText(source, "runtime.eval", thread.process, found);
    std::ostringstream out;
    // A result without a type prints nothing, and the script receives an empty string.
    if (result.type) result.type->outputValue(out, result.value, false);
    return newString(thread, out.str());
}

int64_t& varyingSize(Thread& thread, int32_t i)
{
    // The unsigned cast lets one comparison cover both ends: -1 becomes 4294967295 and is rejected
    // like 3, so only 0, 1 and 2 pass.
    if (uint32_t(i) >= 3) throw OutOfRangeException(nullptr);
    // Returned by reference so that set_varying_size can assign through it with the same range
    // check as the getter.
    return thread.process->varyingSizes[i];
}

int32_t varying_size(const Node& node, Thread& thread)
{
    // The stored size has 64 bits, the script's int has 32, so the value is narrowed on the way
    // out.
    return int32_t(varyingSize(thread, arg<int32_t>(node, 0, thread)));
}

void set_varying_size(const Node& node, Thread& thread)
{
    const int32_t i = arg<int32_t>(node, 0, thread);
    const int32_t v = arg<int32_t>(node, 1, thread);
    // Both arguments have been evaluated by now, so an index out of range raises after their side
    // effects and leaves the sizes unchanged.
    varyingSize(thread, i) = v;
}

void* dump_symbols(const Node& node, Thread& thread)
{
    void* name = arg<void*>(node, 0, thread);
    const bool primaryOnly = arg<bool>(node, 1, thread);
    std::ostringstream out;
    // Nil and the empty string mean the same here: dump from the global module down.
    const char* text = name ? static_cast<const StringType::String*>(name)->text : "";
    if (!*text)
        dumpSymbols(out, globalOf(thread), 0, primaryOnly);
    else
    {
        std::vector<Symbol*> found;
        const Name looked = contextOf(thread)->lookupName(text);
        if (!looked.isNull()) globalOf(thread)->findSymbols(looked, found);
        if (found.empty())
            throw ProgramException(thread, std::string("no symbol with qualified name ") + text + " exists", nullptr);
        // A qualified name can match several symbols; each is dumped as a tree of its own,
        // starting at depth 0.
        for (Symbol* s : found)
            dumpSymbols(out, s, 0, primaryOnly);
    }
    return newString(thread, out.str());
}

void* layout_traits(const Node& node, Thread& thread) { return intList(node, thread, std::vector<int32_t>(7, 0)); }

void* machine_types(const Node& node, Thread& thread)
{
    const ListType* type = listResult(node);
    const auto* tuple = static_cast<const TupleType*>(type->elementType());
    List list(thread.process, type);
    // One row per machine representation. The numbers are first copied into int32_t variables,
    // because newTuple copies raw bytes and the tuple's fields are ints.
    for (const MachineRep* rep : MachineRep::_allReps)
    {
        void* name = newString(thread, rep->name.c_str());
        void* code = newString(thread, rep->code.c_str());
        const int32_t size = int32_t(rep->size), width = int32_t(rep->width);
        const int32_t first = int32_t(rep->fieldAlignment), second = int32_t(rep->naturalAlignment);
        // The order is that of the declared tuple: name, code, size, width, field alignment,
        // natural alignment. Swapping two values of the same type would go unnoticed by the
        // compiler.
        ClassInstance* row = newTuple(tuple, {&name, &code, &size, &width, &first, &second});
        list.appendValue(&row);
    }
    return list.head();
}

// The std:: prefix is needed, since a plain exit would name this function. std::exit runs the exit
// handlers and static destructors and does not return, but it does not unwind the native stack, so
// destructors of local objects are not run.
void exit(const Node& node, Thread& thread) { std::exit(arg<int32_t>(node, 0, thread)); }

void* stack_traits(const Node& node, Thread& thread)
{
    // Integer division drops a partial block: a capacity of 1024 gives 4 blocks and reports 2048,
    // while 300 gives 1 block and reports 512.
    const auto blocks = int32_t(thread.stack.capacity() / 256);
    // The script reads these five numbers by position, so their order is part of the function's
    // contract. The native stack base keeps only its low 32 bits and can therefore show as
    // negative.
    return intList(node, thread,
                   {512 * blocks, int32_t(thread.stack.size()), int32_t(thread.framePointer),
                    int32_t(uint32_t(thread.nativeStackBase)), int32_t(sizeof(Value))});
}

void* module_locations(const Node& node, Thread& thread)
{
    const ListType* type = listResult(node);
    const auto* tuple = static_cast<const TupleType*>(type->elementType());
    List list(thread.process, type);
    // Walks the global module's table and the tables nested in it, so submodules are listed under
    // their full names too.
    for (SymbolTable::RecursiveIterator it(globalOf(thread)->table()); !it.atEnd(); ++it)
        if (const auto* module = dynamic_cast<const Module*>(it.symbol()))
        {
            void* name = newString(thread, module->fullyQualifiedName().str());
            void* location = newString(thread, module->location().c_str());
            ClassInstance* row = newTuple(tuple, {&name, &location});
            list.appendValue(&row);
        }
    return list.head();
}

void* backtrace(const Node& node, Thread& thread)
{
    // The frames are captured before any result string is built, so the list describes the stack
    // as it was at the call.
    Thread::Backtrace frames;
    thread.backtrace(frames);
    List list(thread.process, listResult(node));
    const bool annotating = contextOf(thread)->annotate();
    for (const Thread::BackTraceFrame& frame : frames)
    {
        std::ostringstream out;
        // A frame without a symbol still adds an empty line, so the list has exactly one entry per
        // frame.
        if (frame.symbol)
        {
            const auto* function = dynamic_cast<const Function*>(frame.symbol);
            const bool plainFunction = function && !(function->baseAttributes() & Function::AttrDataNode);
            if (annotating && plainFunction && frame.sourceFileName)
                out << frame.sourceFileName << ", line " << unsigned(frame.linenum) << ", char "
                    << unsigned(frame.charnum) << ": ";
            frame.symbol->outputNode(out, frame.node);
        }
        void* line = newString(thread, out.str());
        list.appendValue(&line);
    }
    return list.head();
}

bool load_module(const Node& node, Thread& thread)
{
    const char* text = textArg(thread, arg<void*>(node, 0, thread));
    Context* context = contextOf(thread);
    // A null module becomes false, so the script can test the result; a nil name has already
    // raised in textArg.
    return Module::load(context->internName(text), thread.process, context) != nullptr;
}

void* intern_name(const Node& node, Thread& thread)
{
    const char* text = textArg(thread, arg<void*>(node, 0, thread));
    // The handle is the interned pointer itself. The const_cast is needed only because node
    // functions return a plain void*.
    return const_cast<void*>(contextOf(thread)->internName(text).pointer());
}

void* lookup_name(const Node& node, Thread& thread)
{
    const char* text = textArg(thread, arg<void*>(node, 0, thread));
    // Looks the text up without interning it, so a text that has no name yet yields the null
    // Name's pointer instead of a new name.
    return const_cast<void*>(contextOf(thread)->lookupName(std::string_view(text)).pointer());
}

void* lookup_function(const Node& node, Thread& thread)
{
    const Name name(static_cast<const GCString*>(arg<void*>(node, 0, thread)));
    Symbol* head = globalOf(thread)->findSymbolByQualifiedName(name, true);
    // Symbols of other kinds that share the name are passed over until the first function. If
    // there is none, or the name is unknown, the script gets nil.
    for (Symbol* s = head ? head->firstOverload() : nullptr; s; s = s->nextOverload())
        if (auto* function = dynamic_cast<Function*>(s))
        {
            // The object is built from the first function overload, whichever one the loop met,
            // and takes its type from that same function.
            const Function* first = function->firstFunctionOverload();
            return FunctionObject::allocate(first->type(), first);
        }
    return nullptr;
}

// What this build is, from the compiler's own predefined macros.
constexpr const char* buildOs = "LINUX";
#if defined(__x86_64__)
// Settled when the runtime is compiled, so it names the target of the build.
constexpr const char* buildArchitecture = "x86_64";
#elif defined(__aarch64__)
constexpr const char* buildArchitecture = "arm64";
#else
constexpr const char* buildArchitecture = "unknown";
#endif
#if defined(__clang__)
// Clang is tested first because it defines __GNUC__ as well and would otherwise be reported as
// GCC.
constexpr const char* buildCompiler = "Clang";
#elif defined(__GNUC__)
constexpr const char* buildCompiler = "GCC";
#else
constexpr const char* buildCompiler = "unknown";
#endif

void* build_os(const Node&, Thread& thread) { return newString(thread, buildOs); }
void* build_arch(const Node&, Thread& thread) { return newString(thread, buildArchitecture); }
void* build_compiler(const Node&, Thread& thread) { return newString(thread, buildCompiler); }

} // namespace

void RuntimeFunctions::declareSystemFunctions(Declarations& d)
{
    Context* c = d.context();
    // For parameters without a default. Those with one are built in place below, with the default
    // passed as an extra Value.
    auto parameter = [c](const char* name, const char* type) { return new ParameterVariable(c, name, type, 3); };
    d.withParameters("eval", nodeFunc<void*>(eval), 0, "string", parameter("text", "string"),
                     parameter("module_list", "[string]"));
    d.function("varying_size", nodeFunc<int32_t>(varying_size), 0, "int", {"int"});
    d.function("set_varying_size", nodeFunc<void>(set_varying_size), 0, "void", {"int", "int"});
    // With both defaults, nil and false, a call without arguments dumps every symbol from the
    // global module down.
    d.withParameters("dump_symbols", nodeFunc<void*>(dump_symbols), 0, "string",
                     new ParameterVariable(c, "symbol_name", "string", 3, Value::holding(static_cast<void*>(nullptr))),
                     new ParameterVariable(c, "primary_only", "bool", 3, Value::holding(false)));
    d.function("layout_traits", nodeFunc<void*>(layout_traits), 0, "[int]", {});
    // The row text must match the order in which machine_types fills its tuple, and the composite
    // type has to exist already; load() creates it. The same holds for module_locations.
    d.function("machine_types", nodeFunc<void*>(machine_types), 0, "[(string,string,int,int,int,int)]", {});
    // A script that calls exit without an argument ends the process with status 0.
    d.withParameters("exit", nodeFunc<void>(exit), 0, "void",
                     new ParameterVariable(c, "exit_value", "int", 3, Value::holding(int32_t(0))));
    d.function("stack_traits", nodeFunc<void*>(stack_traits), 0, "[int]", {});
    d.function("module_locations", nodeFunc<void*>(module_locations), 0, "[(string,string)]", {});
    d.function("backtrace", nodeFunc<void*>(backtrace), 0, "[string]", {});
    d.withParameters("load_module", nodeFunc<bool>(load_module), 0, "bool", parameter("module_name", "string"));
    d.withParameters("intern_name", nodeFunc<void*>(intern_name), 0, "runtime.name", parameter("name", "string"));
    d.withParameters("lookup_name", nodeFunc<void*>(lookup_name), 0, "runtime.name", parameter("name", "string"));
    // The declared result is the general function type; the object returned carries the actual
    // type of the function found.
    d.withParameters("lookup_function", nodeFunc<void*>(lookup_function), 0, "(;)",
                     parameter("name", "runtime.name"));
    d.function("build_os", nodeFunc<void*>(build_os), 0, "string", {});
    d.function("build_architecture", nodeFunc<void*>(build_arch), 0, "string", {});
    d.function("build_compiler", nodeFunc<void*>(build_compiler), 0, "string", {});
}

} // namespace Qz
