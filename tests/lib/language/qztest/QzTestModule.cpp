// The module "qztest": the least native module, for the loader's tests. It
// declares one function, qztest.answer(), which gives 42.

#include "core/Context.h"
#include "core/Function.h"
#include "exec/Node.h"
#include "modules/Module.h"

namespace {

using namespace Qz;

int answer(const Node&, Thread&) { return 42; }

class QzTestModule : public Module
{
  public:
    using Module::Module;

    void load() override
    {
        addSymbol(new Function(context(), "answer", nodeFunc<int>(answer), Function::AttrPure, Function::DeclReturn,
                               "int", Function::DeclEnd));
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) Qz::Module* QzInitialize(const char* name, Qz::Context* context,
                                                                          Qz::Process*)
{
    // Symbols are allocated on the collected heap by their own operator new.
    auto* module = new QzTestModule(context, name);
    context->globalModule()->addSymbol(module);
    return module;
}
