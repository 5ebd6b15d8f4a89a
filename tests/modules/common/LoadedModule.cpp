/*
 * Loads a native module into a fresh context, finds its functions by argument types and runs calls
 * to them as expression trees. A call goes from overload(), which picks the function, through
 * callOf(), which builds the node, to run(), which executes it on a new application thread object
 * and turns an uncaught exception into a message. The constructor sets the module path before
 * loading, and the destructor resets that shared setting.
 */
#include "LoadedModule.h"

#include "core/TypePattern.h"
#include "modules/Environment.h"
#include "types/StringType.h"

namespace QzTest {

LoadedModule::LoadedModule(const char* name)
{
    builder.installStandardFunctions();
    Environment::setModulePath({QZ_MODULE_DIR});
    module = Module::load(context->internName(name), process, context);
}

LoadedModule::~LoadedModule()
{
    // The process was built on the context, so it goes first.
    delete process;
    delete context;
    Environment::reset();
}

Function* LoadedModule::overload(const Symbol* scope, const char* name, std::initializer_list<Node*> args)
{
    const Name wanted = context->lookupName(name);
    // A null scope or an unknown name skips the loop and ends in null.
    for (Symbol* s = !scope || wanted.isNull() ? nullptr : scope->findSymbol(wanted); s; s = s->nextOverload())
    {
        auto* function = dynamic_cast<Function*>(s);
        if (!function) continue;
        // Resolved before its argument count and parameter types are read.
        function->resolve();
        const int n = int(args.size());
        bool takes = function->minArgs() <= n && n <= function->maxArgs();
        for (int i = 0; takes && i < n; ++i)
        {
            const Type* parameter = function->argType(i);
            // Types are compared by pointer and nothing is converted: an integer node does not
            // match a float parameter.
            takes = parameter == args.begin()[i]->type() || dynamic_cast<const TypePattern*>(parameter);
        }
        if (takes) return function;
    }
    return nullptr;
}

Node* LoadedModule::callOf(const Symbol* scope, const char* name, std::initializer_list<Node*> args)
{
    const Function* function = overload(scope, name, args);
    EXPECT_NE(function, nullptr) << name << " of " << args.size() << " arguments";
    return function ? builder.call(function, args) : nullptr;
}

LoadedModule::Outcome LoadedModule::run(Node* root)
{
    // Lets a failed callOf() pass through as an error text instead of a crash.
    if (!root) return {{}, "(no call)"};
    Thread* thread = process->newApplicationThread();
    thread->run(root, true);
    if (!thread->uncaughtException) return {thread->returnValue, ""};
    // After an uncaught exception the return value holds the exception object, which can be null.
    const auto* exception = static_cast<const ExceptionObject*>(thread->returnValue._Pointer);
    return {{}, exception ? exception->message.c_str() : "(no exception object)"};
}

std::string LoadedModule::text(const Outcome& outcome)
{
    EXPECT_EQ(outcome.error, "");
    const auto* s = static_cast<const StringType::String*>(outcome.value._Pointer);
    return s ? s->text : "(nil)";
}

Node* LoadedModule::string(const char* text)
{
    return builder.object(context->stringType, context->stringType->allocate(text));
}

Node* LoadedModule::nilString() { return builder.object(context->stringType, nullptr); }

} // namespace QzTest
