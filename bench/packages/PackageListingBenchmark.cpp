// Reading one package archive as listing does (loadPackageInfo), for a plain
// description and for the archives made to stall it: flow collections nested
// 200,000 deep (a 628-byte archive that took 149 s before the depth was
// bounded), a 1 MiB description of nested block sequences, directives the
// YAML library compares with one another, and one folder declared 10,000
// times over 10,000 members.
#include <PackageArchives.h>
#include <Xq/PackageManager.h>
#include <ZolApp/Deploy.h>
#include <ZolTest/CapturedOutput.h>
#include <ZolTest/TempDir.h>

#include <benchmark/benchmark.h>

#include <stdexcept>

namespace {

std::string repeated(const std::string& text, int count)
{
    std::string all;
    for (int i = 0; i < count; ++i) all += text;
    return all;
}

std::string directives(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) text += "%TAG !t" + std::to_string(i) + "! tag:x," + std::to_string(i) + ":\n";
    return text + "---\npackage: Tagged\n";
}

// The archive of each case, written once.
const std::string& archive(int which)
{
    static ZolTest::TempDir dir;
    static std::string paths[5];
    std::string& path = paths[which];
    if (!path.empty()) return path;
    path = dir.file("case" + std::to_string(which) + "-1.0.xqpkg");
    std::vector<PackageTest::Member> members{{"a.qz", "a"}};
    std::string description;
    switch (which)
    {
    case 0: description = PackageTest::fullDescription(); members = PackageTest::fullMembers(); break;
    case 1: description = "package: Deep\nx: " + repeated("[", 200000) + repeated("]", 200000) + "\n"; break;
    case 2: description = repeated("- ", (1 << 19) - 8) + "x\n"; break;
    case 3: description = directives(50000); break;
    default:
        description = "package: Folders\nfolders:\n" + repeated("  - folder: d\n    location: L\n", 10000);
        members.clear();
        for (int i = 0; i < 10000; ++i) members.push_back({"d/" + std::to_string(i), "", "stored"});
    }
    if (!PackageTest::writePackage(path, description, members)) throw std::runtime_error("cannot write " + path);
    return path;
}

void listArchive(benchmark::State& state)
{
    static char program[] = "xq";
    static char* argv[] = {program, nullptr};
    ZOL_DEPLOY_INITIALIZE(4, 2, 1, 1, argv, "", "", "", "");
    const QString path = QString::fromStdString(archive(int(state.range(0))));
    for (auto _ : state)
    {
        Xq::PackageManager manager;
        ZolTest::CapturedOutput errors(ZolTest::CapturedOutput::StandardError);
        manager.loadPackageInfo(path);
        benchmark::DoNotOptimize(manager.m_packages.first().auxFiles.size());
    }
}

} // namespace

BENCHMARK(listArchive)->ArgName("case")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
