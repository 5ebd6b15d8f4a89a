// Overload resolution: the context scores every argument of every candidate
// against its declared parameter type and picks the lowest total.
#include "compiler/FunctionSpecializer.h"
#include "core/Class.h"
#include "core/Context.h"
#include "core/Function.h"
#include "core/Interface.h"
#include "core/TypePattern.h"

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>

namespace Qz {

namespace {

// Lies below every real score, which run from 0 for the same type to patternScore.
constexpr int noMatch = -1;
constexpr int patternScore = 4;

std::string qualifiedName(const Type* type) { return type ? type->fullyQualifiedName().str() : std::string(); }

// The ranking as the debug switch prints it, winner first.
void printRanking(std::ostream& out, const std::vector<Context::ScoredFunction>& ranked,
                  const std::vector<const Type*>& argTypes)
{
    // Needs at least one ranked candidate; matchFunction returns before this when there is none.
    out << ">>> QZ: Choices in order for " << ranked.back().function->fullyQualifiedName() << " (";
    for (size_t i = 0; i < argTypes.size(); ++i)
        out << (i ? ", " : "") << qualifiedName(argTypes[i]);
    out << ")\n";
    for (auto candidate = ranked.rbegin(); candidate != ranked.rend(); ++candidate)
    {
        out << ">>> Qz:    ";
        candidate->function->output(out);
        out << "\n>>> Qz:      " << candidate->totalScore << " = ( ";
        for (int s : candidate->scores)
            out << s << " ";
        out << ")";
        if (!candidate->argumentOrder.empty())
        {
            out << "   [ ";
            for (size_t index : candidate->argumentOrder)
                out << index << " ";
            out << "]";
        }
        out << "\n";
    }
}

} // namespace

Context::ScoredFunction::ScoredFunction(const Function* candidate, const std::vector<int>& argumentScores,
                                        const Bindings& boundTypes)
    : function(candidate), scores(argumentScores), bindings(boundTypes)
{
    computeTotalScore();
}

// Each argument that isn't an exact fit costs one point beyond its score, so few conversions beat
// many. Scores 2 and 0 total 3 and win over 1 and 1, which total 4; a single pattern argument
// totals 5.
void Context::ScoredFunction::computeTotalScore()
{
    totalScore = 0;
    for (int s : scores)
        totalScore += s + (s != 0 ? 1 : 0);
}

// Lower is better: 0 for the same type or an unknown one, 1 for a matching type or a lossless
// cast, 2 for a lossy cast, 4 for a pattern. Matching can add to the bindings, which later
// arguments of the same call then see.
int Context::score(const Function*, Bindings& bindings, const Type* param, const Type* arg) const
{
    if (param == arg || !param || !arg) return 0;
    // Patterns are settled here and never fall through to the casts below, so a pattern that fails
    // to match rules the candidate out.
    if (param->isPattern()) return param->match(arg, bindings) == 1 ? patternScore : noMatch;
    if (arg->isPattern()) return arg->match(param, bindings) == 1 ? patternScore : noMatch;
    if (param->match(arg, bindings) == 1) return 1;
    if (const Function* cast = findCast(arg, param)) return cast->isLossy() ? 2 : 1;
    return noMatch;
}

// Fills one score per declared parameter and returns false at the first argument that cannot fit.
// The scores and bindings may then be partly filled, so the caller must not use them.
bool Context::scoreArgs(std::vector<int>& scores, Bindings& bindings, const Function* function,
                        const std::vector<const Type*>& argTypes) const
{
    const int declared = function->numArgs();
    scores.resize(size_t(declared), 0);
    if (!function->hasRepeatingPattern())
    {
        for (int i = 0; i < declared; ++i)
        {
            // A parameter the call leaves out costs nothing; matchFunction has already checked the
            // count against minArgs.
            if (size_t(i) >= argTypes.size())
            {
                scores[size_t(i)] = 0;
                continue;
            }
            const int s = score(function, bindings, function->argType(i), argTypes[size_t(i)]);
            if (s == noMatch) return false;
            scores[size_t(i)] = s;
        }
        return true;
    }
    // A repeating pattern moves the indices back, so that further arguments
    // are scored again against the parameters it repeats.
    for (int argIndex = 0, paramIndex = 0; argIndex >= 0 && size_t(argIndex) < argTypes.size(); ++argIndex, ++paramIndex)
    {
        if (paramIndex < 0 || paramIndex >= declared) return false;
        const Type* param = function->argType(paramIndex);
        const int s = score(function, bindings, param, argTypes[size_t(argIndex)]);
        if (s == noMatch) return false;
        // Arguments beyond the declared count must still match but have no slot, so they add
        // nothing to the total. With 2 parameters and 5 arguments, only the first two are counted.
        if (argIndex < declared) scores[size_t(argIndex)] = s;
        // The loop's own increments run after the adjustment, so the pattern has to leave both
        // indices one short of the next pair to score.
        if (const auto* pattern = param && param->isPattern() ? dynamic_cast<const TypePattern*>(param) : nullptr)
            pattern->argumentAdjust(argIndex, paramIndex);
    }
    return true;
}

// Looks first for a declared cast: a function named like the target type, in the target's scope,
// whose first parameter is exactly the source type. Casts are therefore not chained. Failing that,
// the dynamic cast serves between classes related in either direction, and from a class to any
// interface.
const Function* Context::findCast(const Type* from, const Type* to) const
{
    if (!from || !to) return nullptr;
    if (const Symbol* scope = to->scope())
        for (const Symbol* s = scope->findSymbol(to->name()); s; s = s->nextOverload())
            if (const auto* f = dynamic_cast<const Function*>(s); f && f->isCast() && f->argType(0) == from)
                return f;
    const auto* fromClass = dynamic_cast<const Class*>(from);
    if (!fromClass) return nullptr;
    const auto* toClass = dynamic_cast<const Class*>(to);
    const bool related = toClass && (fromClass->isA(toClass) || toClass->isA(fromClass));
    if (related || dynamic_cast<const Interface*>(to)) return m_dynamicCast;
    return nullptr;
}

// Returns null when no candidate fits, leaving kind and bindings untouched. The bindings are
// filled only for a polymorphic winner.
const Function* Context::matchFunction(const std::vector<const Function*>& candidates,
                                       const std::vector<const Type*>& argTypes, Bindings& bindings,
                                       MatchType& kind) const
{
    const int count = int(argTypes.size());
    std::vector<ScoredFunction> ranked;
    for (const Function* candidate : candidates)
    {
        if (!candidate) continue;
        // Resolving comes first because the argument counts and parameter types are read right
        // after it; a candidate that stays unresolved is passed over.
        candidate->resolve();
        if (!candidate->isResolved()) continue;
        if (count < candidate->minArgs() || count > candidate->maxArgs()) continue;
        Bindings found;
        std::vector<int> scores;
        if (candidate->numArgs() == 0 || scoreArgs(scores, found, candidate, argTypes))
        {
            ranked.emplace_back(candidate, scores, found);
            continue;
        }
        // The swap is tried only after the given order has failed. It uses fresh bindings, since
        // the failed attempt may have left some behind.
        if (!candidate->isCommutative() || candidate->numArgs() != 2 || argTypes.size() < 2) continue;
        std::vector<const Type*> swapped = argTypes;
        std::swap(swapped.front(), swapped.back());
        Bindings swappedFound;
        if (!scoreArgs(scores, swappedFound, candidate, swapped)) continue;
        ranked.emplace_back(candidate, scores, swappedFound);
        ranked.back().argumentOrder = {1, 0};
    }
    if (ranked.empty()) return nullptr;

    // Worst first, so the winner is last; reversed before the stable sort,
    // so that among equal totals the first listed ends last.
    std::reverse(ranked.begin(), ranked.end());
    // With totals A 2, B 4, C 2 in listed order, the reversal gives C, B, A and the sort B, C, A,
    // so A wins.
    std::stable_sort(ranked.begin(), ranked.end());
    if (m_debugMatching) printRanking(outputStream(), ranked, argTypes);

    const ScoredFunction& winner = ranked.back();
    // The first test that applies decides the kind, so a swapped match that also needs a cast is
    // reported as CommutativeMatch, and a call relying on omitted arguments as ArgumentCountMatch.
    if (winner.function->isPolymorphic())
    {
        kind = PolymorphicMatch;
        bindings.insert(winner.bindings.begin(), winner.bindings.end());
    }
    else if (winner.function->numArgs() != count)
        kind = ArgumentCountMatch;
    else if (!winner.argumentOrder.empty())
        kind = CommutativeMatch;
    else if (winner.totalScore != 0)
        kind = CastMatch;
    else
        kind = ExactMatch;
    return winner.function;
}

// Turns a polymorphic winner into a function for the bound types and then reports ExactMatch;
// other winners pass through with their kind. When the result is null, kind has not been set here.
const Function* Context::matchSpecializedFunction(Process* process, Thread* thread,
                                                  const std::vector<const Function*>& candidates,
                                                  const std::vector<const Type*>& argTypes, MatchType& kind)
{
    Bindings bindings;
    const Function* winner = matchFunction(candidates, argTypes, bindings, kind);
    if (!winner || kind != PolymorphicMatch) return winner;
    kind = ExactMatch;
    return specializeFunction(process, thread, bindings, winner);
}

const Function* Context::specializeFunction(Process* process, Thread* thread, const Bindings& bindings,
                                            const Function* function)
{
    const Function* specialised = FunctionSpecializer(function, process, thread).specialize(bindings);
    // Without a specialisation the generic function itself is returned, so the result is not null
    // as long as the function passed in isn't.
    return specialised ? specialised : function;
}

} // namespace Qz
