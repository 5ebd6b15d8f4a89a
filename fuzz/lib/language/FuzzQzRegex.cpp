// The regex type on any pattern, text and replacement: the input is a flags
// byte, then the pattern, the text and the replacement separated by NUL
// bytes. Compiling, match, smatch and replace must end in a result or a
// language error. The matcher's known unbounded cases are left out, as the
// README describes them: back-references, repetition counts above 99 and
// repetitions of a group that itself repeats. Repetition operators one after
// the other reach the type, which refuses them.
#include "SilentStreams.h"

#include "compiler/QzLangContext.h"
#include "exec/Exception.h"
#include "exec/GenericMachine.h"
#include "exec/QzProcess.h"
#include "types/RegexReplacement.h"
#include "types/RegexType.h"

#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Made once, before the context, and kept for the whole run.
Qz::GenericMachine* machine = nullptr;

Qz::QzLangContext* languageContext()
{
    static Qz::QzLangContext* context = [] {
        ZolFuzz::silenceStandardStreams();
        machine = new Qz::GenericMachine;
        return new Qz::QzLangContext("fuzz", "fuzz");
    }();
    return context;
}

bool isRepetition(char c) { return c == '*' || c == '+' || c == '?' || c == '{'; }

// A repetition applied to a group holding a repetition, as in (a*){99}. The
// basic syntax's \( \) \{ count as groups and counts too.
bool nestedRepetition(const std::string& pattern)
{
    std::vector<bool> groupRepeats(1, false);
    for (size_t i = 0; i < pattern.size(); ++i)
    {
        char c = pattern[i];
        if (c == '\\')
        {
            if (++i == pattern.size()) break;
            if (pattern[i] != '(' && pattern[i] != ')' && pattern[i] != '{') continue;
            c = pattern[i];
        }
        if (c == '(')
            groupRepeats.push_back(false);
        else if (c == ')' && groupRepeats.size() > 1)
        {
            const bool repeats = groupRepeats.back();
            groupRepeats.pop_back();
            const std::string after = pattern.substr(i + 1, 2);
            if (repeats && !after.empty() && (isRepetition(after[0]) || after == "\\{")) return true;
            groupRepeats.back() = groupRepeats.back() || repeats;
        }
        else if (isRepetition(c))
            groupRepeats.back() = true;
    }
    return false;
}

bool knownUnbounded(const std::string& pattern)
{
    if (nestedRepetition(pattern)) return true;
    for (size_t i = 0; i + 1 < pattern.size(); ++i)
    {
        if (pattern[i] == '\\' && std::isdigit(static_cast<unsigned char>(pattern[i + 1]))) return true;
        if (pattern[i] == '{' || (pattern[i] == ',' && i > 0))
        {
            size_t digits = 0;
            while (i + 1 + digits < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i + 1 + digits])))
                ++digits;
            if (digits > 2) return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const int flags = data[0];
    std::vector<std::string> parts(1);
    for (size_t i = 1; i < size; ++i)
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += char(data[i]);
    parts.resize(3);
    if (knownUnbounded(parts[0])) return 0;
    Qz::QzLangContext* context = languageContext();
    auto* process = new Qz::Process(context);
    Qz::Thread* thread = process->newApplicationThread();
    try
    {
        auto* regex = context->regexType->allocate(*thread, parts[0].c_str(), flags);
        regex->matches(*thread, parts[1].c_str(), flags >> 5);
        std::vector<regmatch_t> positions(regex->groupCount() + 1);
        regex->smatch(*thread, parts[1].c_str(), 0, positions.data(), positions.size());
        Qz::RegexReplacement(parts[2].c_str()).apply(*thread, *regex, parts[1].c_str());
    }
    catch (const Qz::ProgramException&)
    {
    }
    catch (const Qz::OutOfRangeException&)
    {
    }
    delete process;
    return 0;
}
