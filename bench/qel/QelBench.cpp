// Reading every property of a 200 MB typed-property file, plain and gzip
// compressed, against a plain fread / gzread of the same file.

#include <Qel/Reader.h>
#include <Qel/Writer.h>

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t VALUES_PER_PROPERTY = 512 * 1024; // 2 MB of floats
constexpr int COMPONENTS = 4;
constexpr int PROPERTIES_PER_COMPONENT = 25;
constexpr size_t CHUNK = VALUES_PER_PROPERTY * sizeof(float);

// The files live in a temporary folder for the whole run.
struct Files
{
    std::filesystem::path folder;
    std::string plain;
    std::string compressed;

    Files()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "qelbench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        folder = pattern;
        plain = (folder / "plane.qel").string();
        compressed = (folder / "plane.qel.gz").string();
        write(plain, Qel::Writer::BINARYQEL);
        write(compressed, Qel::Writer::COMPRESSEDQEL);
        // Freshly written pages read slowly while they are written back; every
        // contender starts from clean, warm pages.
        sync();
        for (int pass = 0; pass < 2; ++pass)
        {
            warm(plain);
            warm(compressed);
        }
    }
    ~Files() { std::filesystem::remove_all(folder); }

    static void warm(const std::string& path)
    {
        std::vector<char> buffer(CHUNK);
        FILE* file = std::fopen(path.c_str(), "rb");
        while (std::fread(buffer.data(), 1, buffer.size(), file) > 0)
            benchmark::DoNotOptimize(buffer.data());
        std::fclose(file);
    }

    static void write(const std::string& path, Qel::Writer::FileType type)
    {
        std::vector<float> values(VALUES_PER_PROPERTY);
        for (size_t i = 0; i < values.size(); ++i)
            values[i] = float(i % 4096) / 4096.0f;
        Qel::Writer writer;
        if (!writer.open(path.c_str(), type)) throw std::runtime_error("cannot write " + path);
        writer.beginObject("plane", "image", 1);
        for (int c = 0; c < COMPONENTS; ++c)
        {
            writer.beginComponent(("layer" + std::to_string(c)).c_str(), 0);
            for (int p = 0; p < PROPERTIES_PER_COMPONENT; ++p)
                writer.property(("tile" + std::to_string(p)).c_str(), Qel::Float, VALUES_PER_PROPERTY, {});
            writer.endComponent();
        }
        writer.endObject();
        for (int i = 0; i < COMPONENTS * PROPERTIES_PER_COMPONENT; ++i)
            writer.propertyDataRaw(values.data());
        writer.endData();
    }
};

const Files& files()
{
    static const Files instance;
    return instance;
}

// Reads every property into one reused buffer.
class EveryProperty : public Qel::Reader
{
  public:
    std::vector<char> buffer;
    void* data(const PropertyInfo&, size_t bytes) override
    {
        if (buffer.size() < bytes) buffer.resize(bytes);
        return buffer.data();
    }
};

void readWithReader(benchmark::State& state, const std::string& path)
{
    EveryProperty reader;
    files(); // made before the timing starts
    for (auto _ : state)
    {
        if (!reader.open(path.c_str())) state.SkipWithError(reader.why().c_str());
        benchmark::DoNotOptimize(reader.buffer.data());
        reader.close();
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(files().plain)));
}

void BM_fread(benchmark::State& state)
{
    std::vector<char> buffer(CHUNK);
    files(); // made before the timing starts
    for (auto _ : state)
    {
        FILE* file = std::fopen(files().plain.c_str(), "rb");
        while (std::fread(buffer.data(), 1, buffer.size(), file) > 0)
            benchmark::DoNotOptimize(buffer.data());
        std::fclose(file);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(files().plain)));
}

void BM_ReaderPlain(benchmark::State& state) { readWithReader(state, files().plain); }

void BM_gzread(benchmark::State& state)
{
    std::vector<char> buffer(CHUNK);
    files(); // made before the timing starts
    for (auto _ : state)
    {
        gzFile file = gzopen(files().compressed.c_str(), "rb");
        while (gzread(file, buffer.data(), unsigned(buffer.size())) > 0)
            benchmark::DoNotOptimize(buffer.data());
        gzclose(file);
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(std::filesystem::file_size(files().plain)));
}

void BM_ReaderCompressed(benchmark::State& state) { readWithReader(state, files().compressed); }

} // namespace

BENCHMARK(BM_fread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReaderPlain)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_gzread)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(BM_ReaderCompressed)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);
