// Seeds of fuzz_qel_binary and fuzz_qel_text: the QEL tests' example file
// (built word by word, either byte order) and their every-type model as the
// writer writes it, plain, compressed and as text.
#include <ExampleModel.h>
#include <FileBytes.h>
#include <SeedFolder.h>

namespace ZolFuzz {

namespace {

// Each source (memory, stream, path, pipe), whole or header only, and random access.
const std::vector<uint64_t> readModes = {0, 1, 2, 3, 4, 8, 9, 10, 11};

std::string example(bool bigEndian)
{
    FileBytes f;
    f.bigEndian = bigEndian;
    f.words({671, 5, 1, 4, 0}).strings({"", "geometry", "image", "plane", "size"});
    f.words({3, 2, 1, 1, 0}).words({1, 1, 0, 0, 0}).words({4, 1, 0, 2, 0, 0, 0, 0});
    f.value<std::int32_t>(640).value<std::int32_t>(480);
    return f.bytes;
}

std::string written(const std::string& path, Qel::Writer::FileType type)
{
    {
        Qel::Writer writer;
        writer.open(path.c_str(), type);
        QelTest::writeModel(writer, QelTest::model());
        writer.close();
    }
    return fileBytes(path);
}

} // namespace

void writeQelSeeds(const std::string& root)
{
    SeedFolder binary(root, "fuzz_qel_binary", 1);
    binary.add("example-le", example(false), readModes);
    binary.add("example-be", example(true), readModes);
    const std::string path = binary.scratch() + "/f.qel";
    binary.add("model", written(path, Qel::Writer::BINARYQEL), readModes);
    // Only a path reads gzip.
    binary.add("model-gzip", written(path, Qel::Writer::COMPRESSEDQEL), {2, 6, 10});

    SeedFolder text(root, "fuzz_qel_text", 1);
    text.add("model", written(path, Qel::Writer::TEXTQEL), readModes);
}

} // namespace ZolFuzz
