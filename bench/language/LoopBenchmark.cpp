// A counted loop in the language: 20 million steps of
//     for (int i = 1; i <= 20000000; i++) s += i * 0.5;
// built by hand as the compiler builds it: the bool type's __for in a
// __frame block whose slot 0 is i, s a global double, and small stand-ins
// for the type library's int and double operators. The same loop runs in
// lua5.4 and in Python as processes, in the same run, each timing itself in
// CPU time. Every figure is CPU time per step.
#include "Contenders.h"

#include <LanguageFixture.h>

#include <benchmark/benchmark.h>

using namespace QzBench;
using namespace QzTest;

namespace {

constexpr int last = 20000000;
constexpr double steps = last;
// Half of n(n + 1)/2, which for n = 20000000 is 100000005000000. Every partial sum is a multiple
// of 0.5 far below 2^52, so doubles hold them all exactly and runHere can compare the result with
// !=.
constexpr double expected = 0.5 * double(last) * (double(last) + 1) / 2;

bool lessOrEqualInts(const Node& node, Thread& thread)
{
    return node.arg(0)->evalAs<int>(thread) <= node.arg(1)->evalAs<int>(thread);
}

// The argument node yields the variable's address, not its value, so the increment lands in the
// stack slot itself. The result is the value after the increment.
int incrementInt(const Node& node, Thread& thread) { return ++*static_cast<int*>(node.arg(0)->evalAs<void*>(thread)); }

double intToDouble(const Node& node, Thread& thread) { return node.arg(0)->evalAs<int>(thread); }

double multiplyDoubles(const Node& node, Thread& thread)
{
    return node.arg(0)->evalAs<double>(thread) * node.arg(1)->evalAs<double>(thread);
}

// The left argument gives the address of the cell and the right one a value; the sum is stored
// through the address and also returned.
double addToDouble(const Node& node, Thread& thread)
{
    auto* cell = static_cast<double*>(node.arg(0)->evalAs<void*>(thread));
    return *cell += node.arg(1)->evalAs<double>(thread);
}

int assignInt(const Node& node, Thread& thread)
{
    return *static_cast<int*>(node.arg(0)->evalAs<void*>(thread)) = node.arg(1)->evalAs<int>(thread);
}

struct Loop : HandBuiltProgram
{
    Loop()
    {
        const Type* i = context->intType;
        const Type* d = context->doubleType;
        // Only the operators that just compute a value get these flags. "++", "+=" and "=" write
        // through an address, so they are declared without them.
        const unsigned pure = Function::AttrPure | Function::AttrNoSideEffects;
        Function* lessOrEqual = builder.native("<=", nodeFunc<bool>(lessOrEqualInts), context->boolType, {i, i},
                                               pure | Function::AttrOperator);
        Function* increment = builder.native("++", nodeFunc<int>(incrementInt), i, {i}, Function::AttrOperator);
        Function* toDouble = builder.native("double", nodeFunc<double>(intToDouble), d, {i}, pure | Function::AttrCast);
        Function* times = builder.native("*", nodeFunc<double>(multiplyDoubles), d, {d, d}, pure | Function::AttrOperator);
        Function* addTo = builder.native("+=", nodeFunc<double>(addToDouble), d, {d, d}, Function::AttrOperator);
        Function* assign = builder.native("=", nodeFunc<int>(assignInt), i, {i, i}, Function::AttrOperator);
        Function* forLoop = TreeBuilder::declared(context->boolType, "__for", 4);

        auto* index = new StackVariable(context, "i", i, 0, 0);
        // Makes room for s at index 0, the element that run() clears and reads back. It must exist
        // before the first run.
        process->globals.resize(1);
        auto* sum = new GlobalVariable(context, "s", d, 0, 0, nullptr);
        context->globalModule()->addSymbols(index, sum, nullptr);
        // readI makes a node that gives the value of i, refI one that gives its address. Which one
        // an operator needs depends on how its function reads arg(0). Every use gets a node of its
        // own, so none is shared within the tree.
        auto readI = [&] { return new Node(0, IntRep::_rep->dereferenceStack, index); };
        auto refI = [&] { return new Node(0, IntRep::_rep->referenceStack, index); };
        auto call = [&](const Function* f, std::initializer_list<Node*> args) { return builder.call(f, args); };
        auto* half = new DataNode(0, DoubleRep::_rep->constant, d);
        half->data._double = 0.5;
        // The arguments are start, condition, step and body, in that order, with the step ahead of
        // the body as in the source. When i is 3, the body adds 3.0 * 0.5 to the 1.5 left by the
        // first two steps, giving 3.0, and the step then makes i 4.
        Node* loop = call(forLoop, {call(assign, {refI(), builder.constant(1)}),
                                    call(lessOrEqual, {readI(), builder.constant(last)}), call(increment, {refI()}),
                                    call(addTo, {new Node(0, DoubleRep::_rep->referenceGlobal, sum),
                                                 call(times, {call(toDouble, {readI()}), half})})});
        auto* frame = static_cast<DataNode*>(call(context->frame, {loop}));
        frame->data._int = 1;
        setRoot(frame);
    }

    double run()
    {
        // The global outlives a run. Without this reset the second run would start from the first
        // one's sum and end at twice the expected value, and only the run before the timing is
        // checked.
        process->globals[0]._double = 0;
        runOnce("the loop raised a run-time error");
        return process->globals[0]._double;
    }
};

Contest contest(expected, steps, "ns_per_step");

void BM_LuaLoop(benchmark::State& state)
{
    // The output has to be the seconds and then the sum, as processSeconds scans them. "%.17g"
    // prints enough digits to give back the same double. With 2>&1 an error message enters the
    // pipe too, instead of going to the terminal.
    contest.runLua(state,
                   "lua5.4 -e 'local t = os.clock() s = 0.0 for i = 1, 20000000 do s = s + i * 0.5 end "
                   "io.write(os.clock() - t, \" \", string.format(\"%.17g\", s), \"\\n\")' 2>&1");
}

void BM_PythonLoop(benchmark::State& state)
{
    contest.runPython(state,
                      "/usr/bin/python3 -c '\n"
                      "import time\n"
                      "t = time.process_time()\n"
                      "s = 0.0\n"
                      "for i in range(1, 20000001):\n"
                      "    s += i * 0.5\n"
                      "print(time.process_time() - t, repr(s))' 2>&1");
}

void BM_QzLoop(benchmark::State& state) { contest.runHere<Loop>(state, "the loop gave a wrong sum"); }

} // namespace

// The contenders are registered first because runHere reports vs_lua and vs_python only from
// figures already stored in contest. Manual time is needed since measure sets each iteration's
// time itself, and each iteration is one whole run of 20 million steps.
BENCHMARK(BM_LuaLoop)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PythonLoop)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QzLoop)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
