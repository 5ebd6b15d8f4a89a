/*
 * Compiles and runs script text in a context of its own, turning anything raised or reported into
 * a test failure. The context and process live as long as the object, so later scripts see what
 * earlier ones required.
 */
#include "ScriptedModules.h"

#include "modules/Environment.h"
#include "types/StringType.h"

#include <gtest/gtest.h>

namespace QzTest {

// The comma operator makes ensureMachine() run before the context is constructed.
ScriptedModules::ScriptedModules()
    : context((ensureMachine(), new QzLangContext("test", "test"))), process(new Process(context))
{
    Environment::setModulePath({QZ_MODULE_DIR});
    context->setError(errors);
}

ScriptedModules::~ScriptedModules()
{
    delete process;
    delete context;
    Environment::reset();
}

Value ScriptedModules::eval(const std::string& script)
{
    try
    {
        const Value value = context->evalText(script.c_str(), "script.qz", process, {}).value;
        // The stream is not cleared between scripts, so one script's messages also fail those
        // after it.
        EXPECT_EQ(errors.str(), "") << script;
        return value;
    }
    catch (const TypedValue&)
    {
        ADD_FAILURE() << "uncaught exception from: " << script;
    }
    catch (const std::exception& e)
    {
        ADD_FAILURE() << e.what() << " " << errors.str() << " from: " << script;
    }
    return Value();
}

std::string ScriptedModules::text(const std::string& script)
{
    const auto* s = static_cast<const StringType::String*>(eval(script)._Pointer);
    return s ? s->text : "(nil)";
}

} // namespace QzTest
