// The language's scanner and parser on any text: one context for the run, a
// new process per input, nothing evaluated and no module to be found. Compile
// errors are the expected outcome of most inputs; anything else is a finding.
#include "SilentStreams.h"

#include "compiler/QzLangContext.h"
#include "exec/Exception.h"
#include "exec/GenericMachine.h"
#include "exec/QzProcess.h"
#include "modules/Environment.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

// Where the compile errors of an input go, emptied after each.
std::ostringstream reports;
// Made once, before the context, and kept for the whole run.
Qz::GenericMachine* machine = nullptr;

Qz::QzLangContext* languageContext()
{
    static Qz::QzLangContext* context = [] {
        ZolFuzz::silenceStandardStreams();
        machine = new Qz::GenericMachine;
        char folder[] = "/tmp/qzfuzzmodulesXXXXXX";
        Qz::Environment::setModulePath({mkdtemp(folder) ? folder : "/nonexistent"});
        auto* made = new Qz::QzLangContext("fuzz", "fuzz");
        made->setError(reports);
        made->setOutput(reports);
        return made;
    }();
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Qz::QzLangContext* context = languageContext();
    auto* process = new Qz::Process(context);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    try
    {
        context->parseStream(process, in, "fuzz");
    }
    catch (const Qz::ParseSyntaxException&)
    {
    }
    catch (const Qz::UnresolvedFunctionException&)
    {
    }
    catch (const Qz::BadCastException&)
    {
    }
    delete process;
    reports.str("");
    return 0;
}
