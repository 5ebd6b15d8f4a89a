// The module "test": native classes and interfaces for exercising class
// declaration, inheritance, reference types and dispatch from scripts.

#include "TestClasses.h"
#include "TestInterfaces.h"

#include "core/Context.h"
#include "modules/Module.h"

namespace Qz {

class TestModule : public Module
{
  public:
    using Module::Module;

    void load() override
    {
        Context* c = globalModule()->context();
        auto* base = new BaseType(c, "base_class", nullptr);
        Symbol* declared[] = {new SequenceInterface(c), new BarInterface(c),     base,
                              new AClassType(c, base),  new BClassType(c, base), new CClassType(c, base)};
        for (Symbol* symbol : declared)
            addSymbol(symbol);
    }
};

} // namespace Qz

extern "C" __attribute__((visibility("default"))) Qz::Module* QzInitialize(const char* name, Qz::Context* context,
                                                                           Qz::Process*)
{
    // Symbols are allocated on the collected heap by their own operator new.
    auto* module = new Qz::TestModule(context, name);
    context->globalModule()->addSymbol(module);
    return module;
}
