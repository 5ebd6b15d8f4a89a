// The entry the module loader calls when a script requires "algebra".

#include "AlgebraModule.h"

#include "core/Context.h"

extern "C" __attribute__((visibility("default"))) Qz::Module* QzInitialize(const char* name, Qz::Context* context,
                                                                          Qz::Process*)
{
    // Symbols are allocated on the collected heap by their own operator new;
    // adding the module to the global scope runs its load().
    auto* module = new Qz::AlgebraModule(context, name);
    context->globalModule()->addSymbol(module);
    return module;
}
