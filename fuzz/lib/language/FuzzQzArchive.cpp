// The archive reader on any bytes, as the module loader uses it but with no
// module to be found and the initialisation functions never run. A refused
// archive is the expected outcome of most inputs; a crash, a hang or any
// other exception is a finding. What the reads declare piles up in the
// context, so a fresh one is made every few thousand inputs.
#include "SilentStreams.h"

#include "compiler/QzLangContext.h"
#include "exec/Exception.h"
#include "exec/GarbageCollector.h"
#include "exec/GenericMachine.h"
#include "exec/QzProcess.h"
#include "modules/ArchiveReader.h"
#include "modules/Environment.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>

namespace {

std::ostringstream reports;
Qz::GenericMachine* machine = nullptr;
Qz::QzLangContext* context = nullptr;
unsigned inputs = 0;

Qz::QzLangContext* languageContext()
{
    if (!machine)
    {
        ZolFuzz::silenceStandardStreams();
        machine = new Qz::GenericMachine;
        char folder[] = "/tmp/qzfuzzarchiveXXXXXX";
        Qz::Environment::setModulePath({mkdtemp(folder) ? folder : "/nonexistent"});
    }
    if (inputs++ % 4000 == 0)
    {
        delete context;
        // What the old context held goes before the next one fills the heap.
        Qz::GarbageCollector::collect();
        context = new Qz::QzLangContext("fuzz", "fuzz");
        context->setError(reports);
        context->setOutput(reports);
    }
    return context;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Qz::QzLangContext* language = languageContext();
    auto* process = new Qz::Process(language);
    try
    {
        Qz::Archive::Reader reader(process, language);
        reader.setRunInitFunctions(false);
        reader.read(reinterpret_cast<const char*>(data), size);
    }
    catch (const Qz::ArchiveReadFailureException&)
    {
    }
    catch (const Qz::ArchiveUnknownFormatException&)
    {
    }
    delete process;
    // A fresh buffer: emptying keeps the largest report's capacity for good.
    std::ostringstream().swap(reports);
    return 0;
}
