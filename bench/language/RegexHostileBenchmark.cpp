// Patterns that make matchers work far beyond the text's length, run
// through the regex type's match, smatch and replace on texts of repeated
// "a" that never complete the match. The C library's matcher cannot be
// interrupted, so `make bench` runs texts up to QZ_REGEX_HOSTILE_MAX
// characters (1000 when unset: back-references take seconds there); the
// README's table comes from runs with larger limits, one case per process
// under a time limit.
#include "Contenders.h"

#include "types/RegexType.h"
#include "types/StringType.h"

#include <LanguageFixture.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

using namespace QzBench;
using namespace QzTest;

namespace {

const char* const patterns[] = {"(a+)+b", "(a|aa)*c", "(.*)*x", "(a*)\\1b"};
const char* const operations[] = {"match", "smatch", "replace"};

struct Hostile : HandBuiltProgram
{
    Hostile(const char* pattern, const char* operation, size_t length)
    {
        thread = process->newApplicationThread();
        const Type* r = context->regexType;
        const Type* s = context->stringType;
        regex = context->regexType->allocate(*thread, pattern, RegexType::Extended);
        text = context->stringType->allocate(std::string(length, 'a'));
        replacement = context->stringType->allocate("-");
        const std::string name = operation;
        const Function* f = name == "replace" ? TreeBuilder::overload(r, "replace", {r, s, s})
                                              : TreeBuilder::overload(r, operation, {r, s});
        if (!f || !f->compiledFunction()) throw std::runtime_error("no such function");
        function = f->compiledFunction();
        threeArguments = name == "replace";
    }

    void runOnce()
    {
        if (threeArguments)
            benchmark::DoNotOptimize(
                reinterpret_cast<void* (*)(Thread&, void*, void*, void*)>(function)(*thread, regex, text, replacement));
        else
            benchmark::DoNotOptimize(reinterpret_cast<void* (*)(Thread&, void*, void*)>(function)(*thread, regex, text));
    }

    Function::CompiledFunction function = nullptr;
    bool threeArguments = false;
    void* regex = nullptr;
    void* text = nullptr;
    void* replacement = nullptr;
};

void hostile(benchmark::State& state)
{
    Hostile program(patterns[state.range(0)], operations[state.range(1)], size_t(state.range(2)));
    for (auto _ : state)
        program.runOnce();
}

long largest()
{
    const char* limit = std::getenv("QZ_REGEX_HOSTILE_MAX");
    return limit ? std::atol(limit) : 1000;
}

const bool registered = [] {
    for (long p = 0; p < long(std::size(patterns)); ++p)
        for (long o = 0; o < long(std::size(operations)); ++o)
            for (long n = 1000; n <= largest(); n *= 10)
                benchmark::RegisterBenchmark((std::string("hostile/") + patterns[p] + "/" + operations[o]).c_str(),
                                             hostile)
                    ->Args({p, o, n})
                    ->Unit(benchmark::kMillisecond)
                    ->Iterations(1);
    return true;
}();

} // namespace
