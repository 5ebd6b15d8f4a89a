/*
 * Publishes the symbol handle types, the functions over them and the "gc" submodule, and runs
 * script functions after collections. load() works in a fixed order: handle types first, then the
 * composite types built from them, then the declarations that name both, and last the global
 * operators. The registered functions and their threads sit in two static vectors paired by index,
 * which gc_cb() walks and forgetThread() trims together. dumpSymbols() stands apart and prints the
 * symbol tree recursively.
 */
#include "modules/RuntimeModule.h"

#include "core/Context.h"
#include "core/Function.h"
#include "core/FunctionType.h"
#include "core/ListType.h"
#include "core/SymbolTable.h"
#include "core/TupleType.h"
#include "exec/GarbageCollector.h"
#include "exec/Node.h"
#include "modules/NameType.h"
#include "modules/RuntimeFunctions.h"
#include "modules/SymbolType.h"
#include "types/Declarations.h"

#include <ios>
#include <mutex>
#include <ostream>

namespace Qz {

std::vector<FunctionObject*, GCAllocator<FunctionObject*>> RuntimeModule::onCollectFunctions;
std::vector<Thread*, GCAllocator<Thread*>> RuntimeModule::onCollectThreads;

RuntimeModule::RuntimeModule(Context* context, const char* name) : Module(context, name) {}

void RuntimeModule::load()
{
    Context* c = context();
    auto* symbol = new SymbolType(c, "symbol");
    auto* typeSymbol = new TypeSymbolType(c, "type_symbol");
    auto* functionSymbol = new FunctionSymbolType(c, "function_symbol");
    auto* variableSymbol = new ParameterSymbolType(c, "variable_symbol");
    auto* parameterSymbol = new ParameterSymbolType(c, "parameter_symbol");
    addSymbols(new NameType(c, "name"), symbol, typeSymbol, functionSymbol, variableSymbol, parameterSymbol,
               new ParameterSymbolType(c, "symbolic_constant"), nullptr);

    // The composite types the declarations name, so that their names resolve.
    const Type* string = static_cast<const Type*>(c->globalModule()->findSymbol(c->internName("string")));
    const Type* integer = static_cast<const Type*>(c->globalModule()->findSymbol(c->internName("int")));
    c->listType(symbol);
    c->listType(integer);
    // The result of function_signature: return type, argument types, parameters. The declaration
    // spells the same tuple as text, so change the two together.
    c->tupleType({typeSymbol, c->listType(typeSymbol), c->listType(parameterSymbol)});
    c->tupleType({c->listType(functionSymbol), c->listType(variableSymbol)});
    c->functionType("(void;)");
    c->listType(string);
    // One row of machine_types, and on the next line one row of module_locations.
    c->listType(c->tupleType({string, string, integer, integer, integer, integer}));
    c->listType(c->tupleType({string, string}));
    c->functionType("(void;string,int64)");

    Module* gc = makeGcModule();
    Declarations own(c);
    own.add(gc);
    RuntimeFunctions::declareSystemFunctions(own);
    RuntimeFunctions::declareSymbolFunctions(own);
    own.publish(this);

    Declarations global(c);
    RuntimeFunctions::declareSymbolOperators(global);
    global.publish(c->globalModule());
}

Module* RuntimeModule::makeGcModule()
{
    auto* gc = new Module(context(), "gc");
    Declarations d(context());
    RuntimeFunctions::declareGcFunctions(d);
    d.publish(gc);
    return gc;
}

void RuntimeModule::forgetThread(Thread* thread)
{
    auto& threads = RuntimeModule::onCollectThreads;
    auto& functions = RuntimeModule::onCollectFunctions;
    // Runs from the end so that an erase does not shift entries still to be checked. With threads
    // {A, B, A}, forgetting A erases index 2, then 0, and leaves {B}. Both vectors erase the same
    // index, or the remaining functions would run on the wrong threads.
    for (size_t i = threads.size(); i-- > 0;)
        if (threads[i] == thread)
        {
            threads.erase(threads.begin() + std::ptrdiff_t(i));
            functions.erase(functions.begin() + std::ptrdiff_t(i));
        }
}

void RuntimeModule::init()
{
    static std::once_flag once;
    // Repeated calls must not add the callback again, or each registered function would run
    // several times per collection.
    std::call_once(once, [] { GarbageCollector::addCollectCallback(gc_cb); });
}

void gc_cb()
{
    // The size is read again on every pass and entries are reached by index, so a function
    // appended while another runs is reached too, even if the vector has reallocated.
    for (size_t i = 0; i < RuntimeModule::onCollectFunctions.size(); ++i)
    {
        const Function* function = RuntimeModule::onCollectFunctions[i]->function;
        if (!function) continue;
        // A call node without arguments, built on the native stack; the function picks the
        // evaluator for it before it runs on its registering thread.
        Node call(0, nullptr, function);
        call.func = function->func(&call);
        call.eval(*RuntimeModule::onCollectThreads[i]);
    }
}

std::ostream& dumpSymbols(std::ostream& out, Symbol* s, int depth, bool primaryOnly)
{
    // Decides only whether this symbol gets a line. Its children are visited either way, so a
    // primary symbol below a non-primary one is still found.
    const bool written = !primaryOnly || (s->state() & Symbol::PrimaryBit) != 0;
    if (written)
    {
        for (int i = 0; i < depth; ++i)
            out << ' ';
        out << static_cast<const void*>(s) << std::dec << " ";
        s->output(out);
        out << out.widen('\n');
        out.flush();
    }
    const SymbolTable* table = s->table();
    if (!table) return out;
    for (unsigned bucket = 0; bucket < table->size(); ++bucket)
        for (auto* entry = table->bucket(bucket); entry; entry = entry->next)
        {
            // Written once per table entry, before the first overload; further overloads of that
            // entry follow without a number.
            if (written) out << bucket << ":";
            for (Symbol* t = entry->value; t; t = t->nextOverload())
                dumpSymbols(out, t, depth + 1, primaryOnly);
        }
    return out;
}

} // namespace Qz
