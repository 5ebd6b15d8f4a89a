// Modules compiled on demand by qzrun: the archive written beside the source,
// read on the next run, passed over when damaged or older than its source,
// and never left half-written.

#include "ScriptDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>

namespace QzTest {

namespace {

namespace fs = std::filesystem;

class ScriptArchiveTest : public ScriptFolder
{
  protected:
    ScriptArchiveTest()
    {
        fs::create_directories(folder / "one");
        fs::create_directories(folder / "two");
        setenv("QZ_MODULE_PATH", "one:two", 1);
        setenv("QZ_HOME", "", 1);
        write("two/m.qz", source);
        write("script.qz", "require m; print(m.v); print(m.s); print(m.k); print(m.inner.q);");
    }
    ~ScriptArchiveTest() override
    {
        unsetenv("QZ_MODULE_PATH");
        unsetenv("QZ_HOME");
    }

    std::string archive() const
    {
        std::ifstream in(folder / "two/m.qzc", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    const std::string source =
        "module: m { global int v = 7; k := 2; s := \"text\"; module: inner { global int q = 3; }"
        " print(\"init\\n\"); }";
    const std::string output = "init\n7text23";
};

TEST_F(ScriptArchiveTest, TheFirstRunWritesTheArchiveAndTheNextRunsItWithoutTheSource)
{
    DriverRun run = qzrun("--compile-modules script.qz");
    EXPECT_EQ(run.out, "init\nINFO: compiled two/m.qzc\n7text23");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(archive().substr(0, 12), std::string("\x1F\x0E\xB1\xA2\x01\0\0\0\x20\0\0\0", 12));

    fs::remove(folder / "two/m.qz");
    for (const char* arguments : {"script.qz", "--compile-modules script.qz"})
    {
        run = qzrun(arguments);
        EXPECT_EQ(run.out, output) << arguments;
        EXPECT_EQ(run.err, "") << arguments;
        EXPECT_EQ(run.status, 0) << arguments;
    }
}

TEST_F(ScriptArchiveTest, ADamagedArchiveIsRefusedAndTheNextDirectoryLoads)
{
    ASSERT_EQ(qzrun("--compile-modules script.qz").status, 0);
    const std::string whole = archive();
    for (const std::string& damaged :
         {whole.substr(0, whole.size() / 2), std::string("\x1F\x0E\xB1\xA2\x02\0\0\0", 8) + whole.substr(8)})
    {
        write("one/m.qzc", damaged);
        const DriverRun run = qzrun("script.qz");
        EXPECT_EQ(run.out, output);
        EXPECT_NE(run.err.find("ERROR: failed to load qzc file one/m.qzc\n"), std::string::npos) << run.err;
        EXPECT_EQ(run.status, 0);
    }
}

TEST_F(ScriptArchiveTest, ASourceNewerThanItsArchiveIsCompiledAgain)
{
    ASSERT_EQ(qzrun("--compile-modules script.qz").status, 0);
    write("two/m.qz", "module: m { global int v = 8; k := 2; s := \"new\"; module: inner { global int q = 4; } }");
    fs::last_write_time(folder / "two/m.qzc", fs::last_write_time(folder / "two/m.qz") - std::chrono::seconds(5));
    DriverRun run = qzrun("--compile-modules script.qz");
    EXPECT_EQ(run.out, "INFO: compiled two/m.qzc\n8new24");
    // Without compiling on demand the archive is taken as it is.
    fs::last_write_time(folder / "two/m.qzc", fs::last_write_time(folder / "two/m.qz") - std::chrono::seconds(5));
    fs::remove(folder / "two/m.qz");
    run = qzrun("script.qz");
    EXPECT_EQ(run.out, "8new24");
}

TEST_F(ScriptArchiveTest, AnArchiveThatDoesNotLoadIsMadeAgainFromItsSource)
{
    ASSERT_EQ(qzrun("--compile-modules script.qz").status, 0);
    write("two/m.qzc", archive().substr(0, 40));
    fs::last_write_time(folder / "two/m.qzc", fs::last_write_time(folder / "two/m.qz") + std::chrono::seconds(5));
    DriverRun run = qzrun("--compile-modules script.qz");
    EXPECT_EQ(run.out, "init\nINFO: compiled two/m.qzc\n7text23");
    EXPECT_NE(run.err.find("ERROR: failed to load qzc file two/m.qzc\n"), std::string::npos) << run.err;
    run = qzrun("script.qz");
    EXPECT_EQ(run.out, output);
    EXPECT_EQ(run.err, "");
}

TEST_F(ScriptArchiveTest, AModuleTheArchiveCannotHoldLoadsFromItsSourceEachTime)
{
    // The catch variable lives in a block of the module's statements.
    write("two/m.qz", "module: m { try { throw \"x\"; } catch (string e) { print(e); } global int v = 1; }");
    write("script.qz", "require m; print(m.v);");
    for (int i = 0; i < 2; ++i)
    {
        const DriverRun run = qzrun("--compile-modules script.qz");
        EXPECT_EQ(run.out, "x1");
        EXPECT_EQ(run.err, "WARNING: unable to compile two/m.qzc: symbol not archivable\n");
        EXPECT_FALSE(fs::exists(folder / "two/m.qzc"));
    }
}

TEST_F(ScriptArchiveTest, ASourceThatStopsOnAnErrorIsNotArchived)
{
    // What was declared before the error is the module, as from source; an
    // archive of it would load on later runs without a word about the error.
    write("script.qz", "require m; print(m.v);");
    for (const char* source : {"module: m { global int v = 1; global int w = \"x\"; }",
                               "module: m { global int v = 1; throw \"boom\"; }"})
    {
        write("two/m.qz", source);
        for (int i = 0; i < 2; ++i)
        {
            const DriverRun run = qzrun("--compile-modules script.qz");
            EXPECT_NE(run.err.find("ERROR: while loading source module \"two/m.qz\"\n"), std::string::npos)
                << source << run.err;
            EXPECT_EQ(run.out.find("INFO: compiled"), std::string::npos) << source << run.out;
            EXPECT_FALSE(fs::exists(folder / "two/m.qzc")) << source;
        }
    }
}

TEST_F(ScriptArchiveTest, AFullDiskLeavesNoArchive)
{
    // The file-size limit, inherited by qzrun, stands for a full disk; the
    // driver's own small output files still fit.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = 200;
    setrlimit(RLIMIT_FSIZE, &limited);
    const DriverRun run = qzrun("--compile-modules script.qz");
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(run.err.find("ERROR: Unable to open output file\n"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder / "two/m.qzc"));
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "two"), fs::directory_iterator()), 1);
}

} // namespace

} // namespace QzTest
