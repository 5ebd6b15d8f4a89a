// Calls of a function defined in the language: fib(30), built by hand as the
// compiler builds
//     int fib(int n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); }
// with the representations' activation, return and stack-read functions, int
// constants, the language's statement list, return and if, and small
// stand-ins for the int operators. The same fib(30) runs in lua5.4 and in
// Python as processes, in the same run, each timing itself in CPU time. Every
// figure is CPU time per call: fib(30) makes 2,692,537 calls.
#include "Contenders.h"

#include <LanguageFixture.h>

#include <benchmark/benchmark.h>

using namespace QzBench;
using namespace QzTest;

namespace {

constexpr int argument = 30;
constexpr int expected = 832040;
constexpr double calls = 2692537;

bool lessInts(const Node& node, Thread& thread)
{
    return node.arg(0)->evalAs<int>(thread) < node.arg(1)->evalAs<int>(thread);
}

int subtractInts(const Node& node, Thread& thread)
{
    return node.arg(0)->evalAs<int>(thread) - node.arg(1)->evalAs<int>(thread);
}

int addInts(const Node& node, Thread& thread)
{
    return node.arg(0)->evalAs<int>(thread) + node.arg(1)->evalAs<int>(thread);
}

struct Fib : HandBuiltProgram
{
    Fib()
    {
        const Type* i = context->intType;
        const unsigned pure = Function::AttrPure | Function::AttrNoSideEffects;
        Function* less = builder.native("<", nodeFunc<bool>(lessInts), context->boolType, {i, i},
                                        pure | Function::AttrOperator);
        Function* minus = builder.native("-", nodeFunc<int>(subtractInts), i, {i, i}, pure | Function::AttrOperator);
        Function* plus = builder.native("+", nodeFunc<int>(addInts), i, {i, i}, pure | Function::AttrOperator);
        Function* when = TreeBuilder::declared(context->boolType, "__if", 2);

        ParameterVariable* n = new ParameterVariable(context, "n", i, 0);
        Function* fib = new Function(context, "fib", i, 1, &n, static_cast<Node*>(nullptr), 0);
        context->globalModule()->addSymbol(fib);
        fib->resolve();
        auto readN = [&] { return new Node(0, IntRep::_rep->dereferenceStack, n); };
        auto call = [&](const Function* f, std::initializer_list<Node*> args) { return builder.call(f, args); };
        fib->setBody(call(context->statementList,
                          {call(when, {call(less, {readN(), builder.constant(2)}), call(context->returnValue, {readN()})}),
                           call(context->returnValue, {call(plus, {call(fib, {call(minus, {readN(), builder.constant(1)})}),
                                                                    call(fib, {call(minus, {readN(), builder.constant(2)})})})})}));
        setRoot(call(fib, {builder.constant(argument)}));
    }

    int run()
    {
        runOnce("fib raised a run-time error");
        return thread->returnValue._int;
    }
};

Contest contest(expected, calls, "ns_per_call");

void BM_LuaFib(benchmark::State& state)
{
    contest.runLua(state,
                   "lua5.4 -e 'local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
                   "local t = os.clock() local r = fib(30) io.write(os.clock() - t, \" \", r, \"\\n\")' 2>&1");
}

void BM_PythonFib(benchmark::State& state)
{
    contest.runPython(state,
                      "/usr/bin/python3 -c '\n"
                      "import time\n"
                      "def fib(n):\n"
                      "    if n < 2:\n"
                      "        return n\n"
                      "    return fib(n - 1) + fib(n - 2)\n"
                      "t = time.process_time()\n"
                      "r = fib(30)\n"
                      "print(time.process_time() - t, r)' 2>&1");
}

void BM_QzFib(benchmark::State& state) { contest.runHere<Fib>(state, "fib(30) gave a wrong value"); }

} // namespace

BENCHMARK(BM_LuaFib)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonFib)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QzFib)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);
