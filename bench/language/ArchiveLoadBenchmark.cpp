// Loading a module from its archive beside compiling the same module from
// its source text. Each iteration makes a fresh language context, as a
// process starting up does, and the empty context is measured alone too.
// The module holds 2,000 small functions.
#include <LanguageFixture.h>

#include "modules/ArchiveReader.h"
#include "modules/ArchiveWriter.h"

#include <benchmark/benchmark.h>

#include <set>
#include <string>

using namespace QzTest;

namespace {

constexpr int functions = 2000;
constexpr const char* sourceName = "/bench/m.qz";

std::string sourceText()
{
    std::string text = "module: m {\n";
    // Each function adds its own index, so no two bodies are alike: f0 returns x * 3 + 0 and f1999
    // returns x * 3 + 1999.
    for (int i = 0; i < functions; ++i)
        text += "function: f" + std::to_string(i) + " (int; int x) { return x * 3 + " + std::to_string(i) + "; }\n";
    return text + "}\n";
}

// The module compiled for the archive, as compile-on-demand does.
std::string archiveBytes()
{
    auto* context = new QzLangContext("bench", "bench");
    auto* process = new Process(context);
    // Archiving is on for the compile alone: it is set before evalText and cleared before the
    // writer is made.
    context->setArchiving(true);
    context->setAnnotate(true);
    std::string bytes;
    {
        // The guard, evalText and collectSymbolsFromFile are all given sourceName. Keep the three
        // the same, since the symbols to write are looked up by that name.
        const Context::ReadingSource reading(context, sourceName);
        context->evalText(sourceText().c_str(), sourceName, process, {});
        context->setArchiving(false);
        Archive::Writer writer(process, context);
        std::vector<const Symbol*> symbols;
        writer.collectSymbolsFromFile(context->internName(sourceName), symbols);
        std::set<std::string> names;
        // The names are gathered from the symbols just collected, so this call has to follow that
        // one.
        writer.collectNames(symbols, names);
        writer.add(symbols);
        writer.add(names);
        bytes = writer.write();
    }
    // The inner block has ended, so the writer and the reading guard are gone before the process
    // and context they were given. The process goes before the context it was built on.
    delete process;
    delete context;
    return bytes;
}

void BM_EmptyContext(benchmark::State& state)
{
    ensureMachine();
    for (auto _ : state)
    {
        // Creation and deletion are both timed, here and in the two benchmarks below. Those also
        // make and delete a Process, so their excess over this figure is not purely compiling or
        // reading.
        auto* context = new QzLangContext("bench", "bench");
        delete context;
    }
}
BENCHMARK(BM_EmptyContext)->Unit(benchmark::kMillisecond);

void BM_CompileSource(benchmark::State& state)
{
    ensureMachine();
    const std::string text = sourceText();
    for (auto _ : state)
    {
        auto* context = new QzLangContext("bench", "bench");
        auto* process = new Process(context);
        context->evalText(text.c_str(), "m.qz", process, {});
        delete process;
        delete context;
    }
}
BENCHMARK(BM_CompileSource)->Unit(benchmark::kMillisecond);

void BM_ReadArchive(benchmark::State& state)
{
    ensureMachine();
    // The archive is made once, outside the loop, so compiling and writing it don't count towards
    // the read time.
    const std::string bytes = archiveBytes();
    state.counters["bytes"] = double(bytes.size());
    for (auto _ : state)
    {
        auto* context = new QzLangContext("bench", "bench");
        auto* process = new Process(context);
        {
            // The block destroys the reader before the process and context it refers to are
            // deleted.
            Archive::Reader reader(process, context);
            reader.read(bytes.data(), bytes.size());
        }
        delete process;
        delete context;
    }
}
BENCHMARK(BM_ReadArchive)->Unit(benchmark::kMillisecond);

} // namespace
