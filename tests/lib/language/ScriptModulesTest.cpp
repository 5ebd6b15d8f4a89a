// Scripts with modules: bodies declared in the script, modules required or
// used from the module path, and what cannot be found or reached.

#include "ScriptDriver.h"

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using QzTest::DriverRun;

class ScriptModulesTest : public QzTest::ScriptFolder
{
  protected:
    ScriptModulesTest()
    {
        std::filesystem::create_directories(folder / "one");
        std::filesystem::create_directories(folder / "two");
        searchIn("one:two");
    }
    ~ScriptModulesTest() override
    {
        unsetenv("QZ_MODULE_PATH");
        unsetenv("QZ_HOME");
    }

    // The driver's module path, with no home directory after it.
    static void searchIn(const char* path)
    {
        setenv("QZ_MODULE_PATH", path, 1);
        setenv("QZ_HOME", "", 1);
    }
};

TEST_F(ScriptModulesTest, AModuleBodyDeclaresNamesReachedThroughTheModule)
{
    expectScripts({
        {"module: geo { global float k = 3.0; n := 2; } print(geo.k); print(geo.n);", "PRINT: 3\n2", "", 0},
        {"module: geo { function: sq (float; float x) { return x * x; } } print(geo.sq(3.0));", "PRINT: 9\n", "", 0},
        {"module: geo { function: sq (float; float x) { return x * x; } } use geo; print(sq(2.0));", "PRINT: 4\n", "",
         0},
        // The body runs where it stands among the statements.
        {"print(\"a \"); module: geo { print(\"b \"); } print(\"c\");", "a b c", "", 0},
        // Nested, and opened again to add to it.
        {"module: geo { module: inner { global int a = 4; } } print(geo.inner.a);", "4", "", 0},
        {"module: geo { global int a = 4; } module: geo { global int b = geo.a + 1; } print(geo.b);", "5", "", 0},
        {"module: geo { global int a = 4; a = a * 2; } geo.a = geo.a + 1; print(geo.a);", "9", "", 0},
        // What its body uses ends with the body.
        {"module: geo { use math; global int s = max(1, 5); } print(geo.s); print(max(1, 2));", "5",
         "uncaught: exception: \"attempted call to unresolved function \\\"max\\\" at script.qz, line 1, char 82\"\n",
         1},
        // Its locals end with its body.
        {"module: geo { float k = 3.0; } print(geo.k);", "",
         "script.qz, line 1, char 44: Unable to reference variable geo.k\n", 2},
    });
}

TEST_F(ScriptModulesTest, RequireAndUseLoadModulesFromThePath)
{
    write("two/m.qz", "module: m { global int v = 7; k := 2; function: twice (int; int a) { return 2 * a; } }");
    expectScripts({
        {"require m; print(m.v);", "7", "", 0},
        {"use m; print(v + k);", "9", "", 0},
        {"use m; print(twice(4)); print(m.twice(5));", "810", "", 0},
        // Loaded once; known afterwards.
        {"require m; require m; use m; print(k);", "2", "", 0},
        // A module already known, and a type, are used as they are.
        {"use math; print(max(2, 3));", "3", "", 0},
        {"use int; print(max);", "2147483647", "", 0},
        // The names a block uses end with the block.
        {"{ use m; print(v); } v;", "7",
         "uncaught: exception: \"attempted to reference unresolved symbol \\\"v\\\" at script.qz, line 1, char 24\"\n",
         1},
    });
}

TEST_F(ScriptModulesTest, AModuleNotFoundIsReportedForEachDirectory)
{
    expectScripts({
        {"require missing;", "",
         "script.qz, line 1, char 17: Can't locate module named \"missing\" in path (one).\n"
         "script.qz, line 1, char 17: Can't locate module named \"missing\" in path (two).\n",
         2},
        {"use missing;", "",
         "script.qz, line 1, char 13: Can't locate module named \"missing\" in path (one).\n"
         "script.qz, line 1, char 13: Can't locate module named \"missing\" in path (two).\n",
         2},
    });
    // With nowhere to look nothing names a directory: the failed statement
    // is still an error.
    searchIn("");
    const DriverRun run = runScript("require missing; print(1);");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "script.qz, line 1, char 17: syntax error\n");
    EXPECT_EQ(run.status, 2);
}

} // namespace
