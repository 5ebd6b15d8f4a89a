#ifndef QZ_TESTS_MODULES_SCRIPTEDMODULES_H
#define QZ_TESTS_MODULES_SCRIPTEDMODULES_H

// Scripts compiled and run on the calling thread (where a test's OpenGL
// context is current), requiring modules from the build's module folder.

#include "LanguageFixture.h"

#include "compiler/QzLangContext.h"
#include "exec/QzProcess.h"

#include <sstream>
#include <string>

namespace QzTest {

class ScriptedModules
{
  public:
    ScriptedModules();
    ~ScriptedModules();
    ScriptedModules(const ScriptedModules&) = delete;
    ScriptedModules& operator=(const ScriptedModules&) = delete;

    // The value of the script's last statement; what it raised, uncaught,
    // fails the test.
    Value eval(const std::string& script);
    // The text of a script whose last statement is a string.
    std::string text(const std::string& script);

    QzLangContext* context;
    Process* process;
    std::ostringstream errors;
};

} // namespace QzTest

#endif
