// Modules compiled on demand by qzrun: the archive written beside the source,
// read on the next run, passed over when damaged or older than its source,
// and never left half-written.

#include "ArchiveLayout.h"
#include "ScriptDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>
#include <sys/resource.h>

namespace QzTest {

namespace {

namespace fs = std::filesystem;

// Runs qzrun on small modules and checks what it prints and which files it leaves beside the
// sources. Most tests follow one path: write a module and a script, run with --compile-modules so
// that an archive appears, then remove the source and run again, so that the output can only come
// from the archive. Others damage the archive, change its time or make writing it fail between or
// during the runs. The tests work on files in the fixture's folder, so the order of writing,
// removing and running matters.
class ScriptArchiveTest : public ModulePathFolder
{
  protected:
    // The members source and output are declared below but are initialized before this body runs,
    // so source can be written here.
    ScriptArchiveTest() : ModulePathFolder({"one", "two"})
    {
        write("two/m.qz", source);
        write("script.qz", "require m; print(m.v); print(m.s); print(m.k); print(m.inner.q);");
    }

    // A missing archive reads as an empty string, so comparing its first bytes then fails instead
    // of throwing.
    std::string archive() const
    {
        std::ifstream in(folder / "two/m.qzc", std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    const std::string source =
        "module: m { global int v = 7; k := 2; s := \"text\"; module: inner { global int q = 3; }"
        " print(\"init\\n\"); }";
    // The module prints init while it loads, before the script prints 7, text, 2 and 3 without
    // separators.
    const std::string output = "init\n7text23";
};

TEST_F(ScriptArchiveTest, TheFirstRunWritesTheArchiveAndTheNextRunsItWithoutTheSource)
{
    DriverRun run = qzrun("--compile-modules script.qz");
    // The INFO line comes after init: the module's statements have run by the time the archive is
    // reported.
    EXPECT_EQ(run.out, "init\nINFO: compiled two/m.qzc\n7text23");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
    // The length 12 is given because the bytes contain zeros, at which a plain string literal
    // would end.
    EXPECT_EQ(archive().substr(0, 12), std::string("\x1F\x0E\xB1\xA2\x01\0\0\0\x20\0\0\0", 12));

    // From here on only the archive can supply the module. With --compile-modules there is no INFO
    // line either, as nothing is left to compile.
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
    // The first copy is cut in half. The second keeps its full length and differs only in its
    // fifth byte, 02 in place of 01, so it is refused for its header alone.
    for (const std::string& damaged :
         {whole.substr(0, whole.size() / 2), std::string("\x1F\x0E\xB1\xA2\x02\0\0\0", 8) + whole.substr(8)})
    {
        // The damaged copy goes into one, which is searched before two, where the good archive and
        // the source remain. Since init appears just once in the output, nothing of the damaged
        // module was run.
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
    // The archive's time is set from the source's own time, five seconds earlier, so the result
    // does not depend on how finely the file system records times.
    fs::last_write_time(folder / "two/m.qzc", fs::last_write_time(folder / "two/m.qz") - std::chrono::seconds(5));
    DriverRun run = qzrun("--compile-modules script.qz");
    // The new source prints no init, so 8, new, 2 and 4 show that the old archive was not used.
    EXPECT_EQ(run.out, "INFO: compiled two/m.qzc\n8new24");
    // Without compiling on demand the archive is taken as it is.
    fs::last_write_time(folder / "two/m.qzc", fs::last_write_time(folder / "two/m.qz") - std::chrono::seconds(5));
    // The source is removed only after its time has been read above, since last_write_time throws
    // for a missing file.
    fs::remove(folder / "two/m.qz");
    run = qzrun("script.qz");
    EXPECT_EQ(run.out, "8new24");
}

TEST_F(ScriptArchiveTest, AnArchiveThatDoesNotLoadIsMadeAgainFromItsSource)
{
    ASSERT_EQ(qzrun("--compile-modules script.qz").status, 0);
    // The archive is read in full before write replaces it, as the argument is evaluated before
    // the call.
    write("two/m.qzc", archive().substr(0, 40));
    // The cut archive is made newer than its source, so its age gives no reason to compile again;
    // only the failure to load it does.
    fs::last_write_time(folder / "two/m.qzc", fs::last_write_time(folder / "two/m.qz") + std::chrono::seconds(5));
    DriverRun run = qzrun("--compile-modules script.qz");
    EXPECT_EQ(run.out, "init\nINFO: compiled two/m.qzc\n7text23");
    EXPECT_NE(run.err.find("ERROR: failed to load qzc file two/m.qzc\n"), std::string::npos) << run.err;
    // A run without the option reads the new archive, and the empty error output shows that it
    // loads.
    run = qzrun("script.qz");
    EXPECT_EQ(run.out, output);
    EXPECT_EQ(run.err, "");
}

TEST_F(ScriptArchiveTest, AModuleTheArchiveCannotHoldLoadsFromItsSourceEachTime)
{
    const std::pair<std::string, std::string> cases[] = {
        // The catch variable lives in a block of the module's statements.
        {"module: m { try { throw \"x\"; } catch (string e) { print(e); } global int v = 1; }", "x1"},
        // An interface would come back as a class, which no class implements.
        {"module: m { interface: Shape { function: area (float; Shape s); }\n"
         "class: Sq : Shape { float s; method: area (float;) { return s * s; } }\n"
         "function: show (string; Shape x) { return string(x.area()); } global string v = show(Sq(2.0)); }",
         "4.000000"},
    };
    write("script.qz", "require m; print(m.v);");
    for (const auto& [module, out] : cases)
    {
        write("two/m.qz", module);
        // The second run finds no archive from the first, so it loads the source again and gives
        // the same output and the same warning.
        for (int i = 0; i < 2; ++i)
        {
            const DriverRun run = qzrun("--compile-modules script.qz");
            EXPECT_EQ(run.out, out);
            EXPECT_EQ(run.err, "WARNING: unable to compile two/m.qzc: symbol not archivable\n");
            EXPECT_FALSE(fs::exists(folder / "two/m.qzc"));
        }
    }
}

TEST_F(ScriptArchiveTest, ASourceThatStopsOnAnErrorIsNotArchived)
{
    // What was declared before the error is the module, as from source; an
    // archive of it would load on later runs without a word about the error.
    write("script.qz", "require m; print(m.v);");
    // The first module stops on a type error, the second on an exception thrown while its
    // statements run. In both, v is declared before the error.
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

// A script's extra gc.enable calls cannot let a collection free what an
// archive being read holds only in its tables: the constants stay intact.
TEST_F(ScriptArchiveTest, ConstantsReadFromAnArchiveSurviveAScriptEnablingTheCollector)
{
    std::string module = "module: m {\n", all, expected;
    // Builds 300 constants s0 to s299 and one function that joins them, so each constant must come
    // back intact for the result to match.
    for (int i = 0; i < 300; ++i)
    {
        const std::string name = "s" + std::to_string(i), text = "constant number " + std::to_string(i);
        module += name + " := \"" + text + "\";\n";
        all += (i ? " + " : "") + name;
        expected += text;
    }
    write("two/m.qz", module + "function: all (string;) { return " + all + "; }\n}\n");
    write("script.qz", "require m;");
    ASSERT_EQ(qzrun("--compile-modules script.qz").out, "INFO: compiled two/m.qzc\n");
    fs::remove(folder / "two/m.qz");
    // The require stands inside the evaluated text, so the archive is read only after both enable
    // calls have run.
    write("script.qz", "runtime.gc.enable(); runtime.gc.enable(); print(runtime.eval(\"require m; m.all();\", nil));");
    // The collector runs far more often than by default.
    setenv("GC_FREE_SPACE_DIVISOR", "200", 1);
    // The collector's setting is inherited through the environment, so it must be set before qzrun
    // starts; it is removed right after so that later runs keep the default.
    const DriverRun run = qzrun("script.qz");
    unsetenv("GC_FREE_SPACE_DIVISOR");
    // The value of eval is printed as a string literal, hence the quotes around the joined text.
    EXPECT_EQ(run.out, "\"" + expected + "\"");
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.status, 0);
}

TEST_F(ScriptArchiveTest, AFullDiskLeavesNoArchive)
{
    // The file-size limit, inherited by qzrun, stands for a full disk; the
    // driver's own small output files still fit.
    rlimit saved{};
    getrlimit(RLIMIT_FSIZE, &saved);
    // Writing past the limit raises SIGXFSZ, which by default ends the process. An ignored signal
    // stays ignored across exec, so in qzrun the write fails with an error that it can report.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    // Only the soft limit is lowered. The hard limit stays, so the test can raise the soft one
    // again without privileges.
    limited.rlim_cur = 200;
    setrlimit(RLIMIT_FSIZE, &limited);
    const DriverRun run = qzrun("--compile-modules script.qz");
    // The limit and the signal are put back before the checks, so that a failing check cannot
    // leave them in force for later tests.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_NE(run.err.find("ERROR: Unable to open output file\n"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(folder / "two/m.qzc"));
    // The one entry left is the source m.qz, so a partly written file under another name would be
    // noticed too.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "two"), fs::directory_iterator()), 1);
}

// The module every kind of declaration an archive holds, and a script that
// uses each of them.
const char* const everyPiece =
    "module: m {\n"
    "  function: f (string; int x) { return \"int \" + string(x); }\n"
    "  function: f (string; float x) { return \"float \" + string(x); }\n"
    "  greeting := \"hello\";\n"
    "  function: greet (string; string who = \"world\") { return greeting + \" \" + who; }\n"
    "  class: Point { int x; int y; method: sum (int;) { return x + y; } }\n"
    "  union: Shape { Circle float | Empty }\n"
    "  function: describe (string; Shape s) {\n"
    "    case (s) { Circle r -> return \"circle \" + string(r); Empty -> return \"empty\"; } }\n"
    "  function: add (int; int a, int b) { return a + b; }\n"
    "  global (int; int) inc = add(, 1);\n"
    "  module: inner { function: twice (int; int x) { return x * 2; } }\n"
    "  print(\"init\\n\");\n"
    "}\n";
// f is chosen by the argument's type, and greet is called with and without its default. inc is add
// with its second argument fixed at 1, so inc(41) is 42, and inner.twice(4) is 8.
const char* const everyPieceScript =
    "require m;\n"
    "print(m.f(1) + \" \" + m.f(2.5) + \"\\n\");\n"
    "print(m.greet() + \" \" + m.greet(\"you\") + \"\\n\");\n"
    "print(string(m.Point(1, 2).sum()) + \"\\n\");\n"
    "print(m.describe(m.Shape.Circle(1.5)) + \" \" + m.describe(m.Shape.Empty) + \"\\n\");\n"
    "print(string(m.inc(41)) + \" \" + string(m.inner.twice(4)) + \"\\n\");\n";

// The second run must print init as well: the archive holds the module's statements, not just its
// declarations.
TEST_F(ScriptArchiveTest, AModuleOfEveryPieceRunsTheSameFromItsArchive)
{
    write("two/m.qz", everyPiece);
    write("script.qz", everyPieceScript);
    const std::string results = "int 1 float 2.500000\nhello world hello you\n3\ncircle 1.500000 empty\n42 8\n";
    const DriverRun first = qzrun("--compile-modules script.qz");
    EXPECT_EQ(first.out, "init\nINFO: compiled two/m.qzc\n" + results);
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(first.status, 0);
    EXPECT_EQ(archive().substr(0, 12), std::string("\x1F\x0E\xB1\xA2\x01\0\0\0\x20\0\0\0", 12));

    fs::remove(folder / "two/m.qz");
    const DriverRun second = qzrun("script.qz");
    // The whole output of the first run but the line about compiling.
    EXPECT_EQ(second.out, "init\n" + results);
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(second.status, 0);
}

TEST_F(ScriptArchiveTest, MethodsAliasesAndInterfacesOfOtherModulesRunTheSameFromTheArchive)
{
    // twice is defined in Base but calls the name of the object's own class, so Derived(1, 2)
    // gives derived2 twice and then v, 1. Made has a method of its own name as constructor, which
    // turns 2 into 20.
    const std::string classes =
        "class: Base { int v; method: name (string;) { return \"base\"; }\n"
        "  method: twice (string;) { return name() + name() + string(v); } }\n"
        "class: Derived : Base { int w; method: name (string;) { return \"derived\" + string(w); } }\n"
        "class: Made { int k; method: Made (Made; int a) { k = a * 10; } method: get (int;) { return k; } }\n";
    // grow is size under another name, so grow(1) is 2, and nested.h() is 5: both gives 7.
    const std::string aliases = "function: size (int; int x) { return x + 1; }\n"
                                "alias: Count = int; alias: Counts = int[]; alias: grow = size;\n"
                                "module: inner { function: h (int;) { return 5; } } alias: nested = inner;\n"
                                "function: both (int;) { Counts c = Counts(); return grow(1) + nested.h(); }\n";
    // A module with an interface cannot be archived, so n is loaded from its source in both runs.
    // Its source is therefore never removed, and the warning comes only when compiling is asked
    // for.
    const std::string shape = "module: n { interface: Shape { function: area (float; Shape s); } }";
    const std::string squares = "require n; module: m { class: Sq : n.Shape { float s; "
                                "method: area (float;) { return s * s; } }\n"
                                "function: show (string; n.Shape x) { return string(x.area()); } }";
    struct Case
    {
        std::string module;
        std::string script;
        std::string out;
        // What compiling says of n, which is loaded from its source.
        std::string err;
    };
    const Case cases[] = {
        {"module: m {\n" + classes + "}",
         "require m; m.Base b = m.Derived(1, 2); print(b.name() + \" \" + b.twice()); b = m.Base(3); "
         "print(\" \" + b.twice() + \" \" + string(m.Made(2).get()));",
         "derived2 derived2derived21 basebase3 20", ""},
        {"module: m {\n" + aliases + "}", "require m; m.Count c = 3; print(string(c) + \" \" + string(m.both()));",
         "3 7", ""},
        {squares, "require m; print(m.show(m.Sq(3.0)));", "9.000000",
         "WARNING: unable to compile two/n.qzc: symbol not archivable\n"},
    };
    write("two/n.qz", shape);
    for (const Case& c : cases)
    {
        write("two/m.qz", c.module);
        write("script.qz", c.script);
        DriverRun run = qzrun("--compile-modules script.qz");
        EXPECT_EQ(run.out, "INFO: compiled two/m.qzc\n" + c.out) << c.module;
        EXPECT_EQ(run.err, c.err) << c.module;
        fs::remove(folder / "two/m.qz");
        run = qzrun("script.qz");
        EXPECT_EQ(run.out, c.out) << c.module;
        EXPECT_EQ(run.err, "") << c.module;
        // Without this the next case would find the archive of the previous module beside its own
        // source.
        fs::remove(folder / "two/m.qzc");
    }
}

TEST_F(ScriptArchiveTest, PythonFindsTheModulesAnArchiveRequires)
{
    write("two/n.qz", "module: n { function: g (int; int x) { return x * 3; } }");
    // Each module is paired with the names its archive must list as required. Built-in functions
    // such as print and string add none.
    const std::pair<std::string, std::vector<std::string>> cases[] = {
        // Built-ins only.
        {everyPiece, {}},
        {"require n; module: m { function: k (int; int x) { return n.g(x) + 1; } }", {"n"}},
    };
    write("script.qz", "require m;");
    for (const auto& [module, required] : cases)
    {
        write("two/m.qz", module);
        // The layout is read from the file this run leaves behind, so a failed run ends the test
        // here.
        ASSERT_EQ(qzrun("--compile-modules script.qz").status, 0);
        const ArchiveLayout layout = archiveLayout((folder / "two/m.qzc").string());
        ASSERT_TRUE(layout.read);
        EXPECT_EQ(layout.header, "1F 0E B1 A2 01 00 00 00 20 00 00 00");
        EXPECT_TRUE(layout.namesSorted);
        EXPECT_EQ(layout.requiredModules, required);
    }
    // The last module of the table is the one still in place, so the order of the cases matters:
    // k(2) is g(2) + 1, that is 6 + 1.
    write("script.qz", "require m; print(m.k(2));");
    fs::remove(folder / "two/m.qz");
    EXPECT_EQ(qzrun("script.qz").out, "7");
}

TEST_F(ScriptArchiveTest, TheDocumentationFileListsTheDocumentedSymbolsAndIsWrittenOnlyWhenThereAreSome)
{
    write("two/m.qz", "module: m { documentation: \"Doubles \\\"x\\\".\" function: twice (int; int x) { return x * 2; }\n"
                      "documentation: \"The count.\" global int count = 1; global int other = 2; }");
    write("script.qz", "require m; print(m.twice(m.count));");
    DriverRun run = qzrun("--compile-docs script.qz");
    // --compile-docs writes the module archive as well as the documentation file, and the script
    // then prints twice(1).
    EXPECT_EQ(run.out, "INFO: compiled two/m.qzc\nINFO: compiled two/m.qzd\n2");
    EXPECT_EQ(run.err, "");
    std::ifstream in(folder / "two/m.qzd", std::ios::binary);
    // The symbols come in the order of their declaration with the module's name in front, and
    // quotes inside a text stay escaped. other has no documentation and is not listed.
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()),
              "documentation: {\nm.twice \"Doubles \\\"x\\\".\"\nm.count \"The count.\"\n\n}\n");

    // The old file is removed first, so if one exists after the next run, that run has written it.
    fs::remove(folder / "two/m.qzd");
    write("two/m.qz", "module: m { function: twice (int; int x) { return x * 2; } global int count = 1; }");
    run = qzrun("--compile-docs script.qz");
    EXPECT_EQ(run.out, "INFO: compiled two/m.qzc\n2");
    EXPECT_FALSE(fs::exists(folder / "two/m.qzd"));
}

} // namespace

} // namespace QzTest
