// The regex type's replace over a 10 MB generated text, beside the least C++
// that does the same with the C library: a loop over regexec that advances a
// pointer past each match and appends to a std::string. Two patterns: one
// character ("e" to "E"), and two groups swapped by reference
// ("([a-z]+) ([0-9]+)" to "\2 \1"). Both compile the same pattern once and
// give the same text; ours also makes the result a string object.
#include "Contenders.h"

#include "types/RegexType.h"
#include "types/StringType.h"

#include <LanguageFixture.h>

#include <benchmark/benchmark.h>
#include <regex.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

using namespace QzBench;
using namespace QzTest;

namespace {

// Words and numbers in a fixed pseudo-random order, about `bytes` long.
std::string generatedText(size_t bytes)
{
    static const char* const words[] = {"tree", "seven", "level", "the", "ember", "queue", "by", "merely"};
    std::string text;
    text.reserve(bytes + 16);
    uint32_t state = 12345;
    while (text.size() < bytes)
    {
        state = state * 1103515245u + 12345u;
        text += words[(state >> 16) % 8];
        text += ' ';
        if ((state >> 8) % 3 == 0) text += std::to_string((state >> 4) % 100000) + ' ';
    }
    return text;
}

const std::string& tenMegabytes()
{
    static const std::string text = generatedText(10 * 1024 * 1024);
    return text;
}

// The reference: regexec with the text's bounds in the first position, the
// pointer moved past each match.
std::string cReplace(const regex_t& compiled, const std::string& text, bool swapGroups)
{
    std::string out;
    regmatch_t positions[3];
    const char* rest = text.c_str();
    const char* const end = rest + text.size();
    for (;;)
    {
        positions[0].rm_so = 0;
        positions[0].rm_eo = regoff_t(end - rest);
        if (regexec(&compiled, rest, 3, positions, REG_STARTEND) != 0) break;
        out.append(rest, size_t(positions[0].rm_so));
        if (swapGroups)
        {
            out.append(rest + positions[2].rm_so, size_t(positions[2].rm_eo - positions[2].rm_so));
            out += ' ';
            out.append(rest + positions[1].rm_so, size_t(positions[1].rm_eo - positions[1].rm_so));
        }
        else
            out += 'E';
        rest += positions[0].rm_eo > positions[0].rm_so ? positions[0].rm_eo : positions[0].rm_eo + 1;
    }
    out.append(rest, size_t(end - rest));
    return out;
}

struct Case
{
    const char* pattern;
    const char* replacement;
    bool swapGroups;
};

const Case oneCharacter{"e", "E", false};
const Case twoGroups{"([a-z]+) ([0-9]+)", "\\2 \\1", true};

struct Replace : HandBuiltProgram
{
    explicit Replace(const Case& c)
    {
        thread = process->newApplicationThread();
        regex = context->regexType->allocate(*thread, c.pattern, RegexType::Extended);
        text = context->stringType->allocate(tenMegabytes());
        replacement = context->stringType->allocate(c.replacement);
        const Function* f = TreeBuilder::overload(context->regexType, "replace",
                                                  {context->regexType, context->stringType, context->stringType});
        if (!f) throw std::runtime_error("no replace");
        twin = reinterpret_cast<Twin>(f->compiledFunction());
    }

    std::string run() const
    {
        const auto* result = static_cast<const StringType::String*>(twin(*thread, regex, text, replacement));
        return result->text;
    }

    using Twin = void* (*)(Thread&, void*, void*, void*);
    Twin twin = nullptr;
    void* regex = nullptr;
    void* text = nullptr;
    void* replacement = nullptr;
};

void ours(benchmark::State& state, const Case& c)
{
    Replace program(c);
    size_t length = 0;
    for (auto _ : state)
    {
        auto* result = static_cast<const StringType::String*>(
            program.twin(*program.thread, program.regex, program.text, program.replacement));
        benchmark::DoNotOptimize(result);
        length = std::strlen(result->text);
    }
    regex_t compiled;
    regcomp(&compiled, c.pattern, REG_EXTENDED);
    if (program.run() != cReplace(compiled, tenMegabytes(), c.swapGroups))
        state.SkipWithError("the two replacements differ");
    regfree(&compiled);
    state.SetBytesProcessed(int64_t(state.iterations() * tenMegabytes().size()));
    state.counters["result_bytes"] = double(length);
}

void reference(benchmark::State& state, const Case& c)
{
    regex_t compiled;
    regcomp(&compiled, c.pattern, REG_EXTENDED);
    for (auto _ : state)
    {
        std::string result = cReplace(compiled, tenMegabytes(), c.swapGroups);
        benchmark::DoNotOptimize(result.data());
    }
    regfree(&compiled);
    state.SetBytesProcessed(int64_t(state.iterations() * tenMegabytes().size()));
}

BENCHMARK_CAPTURE(ours, one_character, oneCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reference, one_character, oneCharacter)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ours, two_groups, twoGroups)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(reference, two_groups, twoGroups)->Unit(benchmark::kMillisecond);

} // namespace
