#include <ZolExc/Exception.h>

#include <benchmark/benchmark.h>

// Cost of the usual throw site: build, stream a message, copy, read.
static void BM_BuildAndCopy(benchmark::State& state)
{
    for (auto _ : state)
    {
        ZolExc::Exception e;
        e << "Incomplete EXR file: " << 4096 << " bytes";
        ZolExc::Exception thrown(e);
        benchmark::DoNotOptimize(thrown.what());
    }
}
BENCHMARK(BM_BuildAndCopy);
