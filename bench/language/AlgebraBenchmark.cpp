// The algebra module's 4x4 inverse and product node functions, loaded from
// algebra.so and called on constant argument nodes as the interpreter calls
// them (each result a new collected array), beside Eigen called directly on
// the same data into a preallocated matrix, and the allocation alone.
#include <LanguageFixture.h>

#include "modules/Environment.h"
#include "modules/Module.h"
#include "types/FixedArray.h"

#include <Eigen/Dense>
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <stdexcept>

using namespace QzTest;

namespace {

using Matrix4 = Eigen::Matrix<float, 4, 4, Eigen::RowMajor>;

// The shared state of all five benchmarks. Members are initialised in declaration order before the
// constructor body runs: process and builder both take context, so context must stay declared
// ahead of them.
struct Fixture
{
    Fixture()
    {
        ensureMachine();
        // The path must be set before the load, and the load must succeed before the overload
        // lookups below, which search the global module for "inverse" and "*".
        Environment::setModulePath({QZ_ALGEBRA_DIR});
        if (!Module::load(context->internName("algebra"), process, context))
            throw std::runtime_error("algebra.so did not load from " QZ_ALGEBRA_DIR);
        type = context->arrayType(context->floatType, 2, 4, 4);
        // The fixed seed gives the same matrices in every run of one build. One generator serves
        // both arrays, so b gets the 16 draws after those of a, and swapping the order would
        // change both.
        std::mt19937 random(4);
        std::uniform_real_distribution<float> entry(-1.0f, 1.0f);
        // The std::ref wrappers make the loop variable refer to the members themselves, so the
        // assignment below sets a and b and not copies of their null pointers.
        for (FixedArray*& m : {std::ref(a), std::ref(b)})
        {
            m = static_cast<FixedArray*>(ClassInstance::allocate(static_cast<const Class*>(type)));
            auto* p = reinterpret_cast<float*>(m->data());
            // In a row-major 4x4 array, e % 5 == 0 picks elements 0, 5, 10 and 15, the diagonal.
            // Those entries land around 2 to 4 and the others around -1 to 1, which makes a nearly
            // singular input to the inverse unlikely, though it doesn't rule one out.
            for (int e = 0; e < 16; ++e)
                p[e] = entry(random) + (e % 5 == 0 ? 3.0f : 0.0f);
        }
        inverse = builder.call(TreeBuilder::overload(context->globalModule(), "inverse", {type}), {constant(a)});
        product = builder.call(TreeBuilder::overload(context->globalModule(), "*", {type, type}),
                               {constant(a), constant(b)});
        thread = process->newApplicationThread();
    }
    Node* constant(FixedArray* m) { return builder.object(type, m); }
    const float* data(FixedArray* m) const { return reinterpret_cast<const float*>(m->data()); }

    // The comma expression brings the machine up before the context is constructed. This
    // initialiser runs ahead of the constructor body, so the call there would come too late.
    TestContext* context = (ensureMachine(), new TestContext);
    Process* process = new Process(context);
    TreeBuilder builder{context};
    const Type* type = nullptr;
    FixedArray* a = nullptr;
    FixedArray* b = nullptr;
    Node* inverse = nullptr;
    Node* product = nullptr;
    Thread* thread = nullptr;
};

Fixture& fixture()
{
    // Built on the first call, which each benchmark makes before its timing loop, so loading the
    // module is not timed. The object is never deleted, so no teardown runs at exit. If the
    // constructor throws, the static stays unset and the next call tries again.
    static Fixture* f = new Fixture;
    return *f;
}

void BM_NodeInverse4x4(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.inverse->evalAs<void*>(*f.thread));
}

void BM_EigenInverse4x4(benchmark::State& state)
{
    Fixture& f = fixture();
    Matrix4 r;
    for (auto _ : state)
    {
        // Map reads the floats where they lie in the array object, without a copy.
        r = Eigen::Map<const Matrix4>(f.data(f.a)).inverse();
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
}

void BM_NodeProduct4x4(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.product->evalAs<void*>(*f.thread));
}

void BM_EigenProduct4x4(benchmark::State& state)
{
    Fixture& f = fixture();
    Matrix4 r;
    for (auto _ : state)
    {
        // Without noalias, Eigen would compute the product into a temporary and then copy it.
        // Skipping that is valid because r shares no storage with a or b.
        r.noalias() = Eigen::Map<const Matrix4>(f.data(f.a)) * Eigen::Map<const Matrix4>(f.data(f.b));
        benchmark::DoNotOptimize(r.data());
        benchmark::ClobberMemory();
    }
}

// What every node call pays before its arithmetic: a new float[4,4] on the collected heap.
void BM_AllocateMatrix4x4(benchmark::State& state)
{
    Fixture& f = fixture();
    // Subtracting this figure from a node figure leaves roughly the cost of evaluating the call
    // and its arithmetic.
    for (auto _ : state)
        benchmark::DoNotOptimize(ClassInstance::allocate(static_cast<const Class*>(f.type)));
}

} // namespace

BENCHMARK(BM_AllocateMatrix4x4);
BENCHMARK(BM_NodeInverse4x4);
BENCHMARK(BM_EigenInverse4x4);
BENCHMARK(BM_NodeProduct4x4);
BENCHMARK(BM_EigenProduct4x4);
