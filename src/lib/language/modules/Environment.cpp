/*
 * Keeps one process-wide record of settings behind static accessors. The getters and setters reach
 * it through env(), which builds it on the first call. A setter called first therefore loads the
 * variables and then overwrites its field, so later defaults cannot replace the value.
 */
#include "modules/Environment.h"

#include "types/Utf8Text.h"

#include <cstdlib>

namespace Qz {

namespace {

Environment* record = nullptr;

std::string variable(const char* name, const char* unset)
{
    const char* value = std::getenv(name);
    return value ? value : unset;
}

} // namespace

Environment& Environment::env()
{
    if (!record)
    {
        // Never freed: module loads may happen until the program ends.
        record = new Environment;
        record->home = variable("QZ_HOME", "");
        UTF8tokenize(record->path, variable("QZ_MODULE_PATH", ".") + ":" + record->home, ":");
    }
    return *record;
}

void Environment::reset()
{
    // References returned earlier die with the record, and directories or arguments set by the
    // program are lost with it.
    delete record;
    record = nullptr;
}

const Environment::Strings& Environment::modulePath() { return env().path; }
void Environment::setModulePath(const Strings& directories) { env().path = directories; }
const std::string& Environment::qzHomeLocation() { return env().home; }
const Environment::Strings& Environment::programArguments() { return env().arguments; }
void Environment::setProgramArguments(const Strings& arguments) { env().arguments = arguments; }

void Environment::pathComponents(const std::string& path, Strings& out) { UTF8tokenize(out, path, "/"); }

} // namespace Qz
