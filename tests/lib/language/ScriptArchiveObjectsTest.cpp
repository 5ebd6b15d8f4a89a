// Modules whose archives hold objects, run through qzrun: union objects and
// their tags, objects of classes and regexes behave from the archive as from
// the source.

#include "ScriptDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace QzTest {

namespace {

namespace fs = std::filesystem;

class ScriptArchiveObjectsTest : public ModulePathFolder
{
  protected:
    ScriptArchiveObjectsTest() : ModulePathFolder({"two"}) {}
};

struct ModuleCase
{
    std::string module;
    std::string script;
    std::string out;
};

TEST_F(ScriptArchiveObjectsTest, ObjectsInAModuleBehaveFromItsArchiveAsFromItsSource)
{
    const std::vector<ModuleCase> cases = {
        // A case over a union inside the module.
        {"module: m { union: Shape { Circle float | Empty } function: area (float; Shape s) { case (s) "
         "{ Circle r -> return r; Empty -> return 0.0; } } }",
         "require m; print(m.area(m.Shape.Circle(2.0))); print(m.area(m.Shape.Empty));", "PRINT: 2\nPRINT: 0\n"},
        // Union globals, and defaults of a tag without payload and of a payload held in place.
        {"module: m { union: Shape { Circle float | Empty | Named string } global Shape g = Shape.Circle(1.5);"
         " global Shape n = Shape.Named(\"nm\"); function: f (string; Shape s = Shape.Empty) { return string(s); }"
         " function: h (string; Shape s = Shape.Named(\"dflt\")) { return string(s); } }",
         "require m; print(string(m.g) + \" \" + string(m.n) + \" \" + m.f() + \" \" + m.h() + \"\\n\");",
         "m.Shape.Circle {1.5} m.Shape.Named {\"nm\"} m.Shape.Empty m.Shape.Named {\"dflt\"}\n"},
        // Objects of a class, one inside another, and a nil default.
        {"module: m { class: P { int x; string s; P next; } global P p = P(1, \"one\", P(2, \"two\", nil));"
         " function: f (string; P a = nil) { return \"d\"; } }",
         "require m; print(m.p.next.s + string(m.p.x) + \" \" + m.f() + \"\\n\");", "two1 d\n"},
        {"module: m { global regex re = regex(\"a+b\", 1); }",
         "require m; print(string(m.re.match(\"xxaab\")) + \" \" + string(m.re.match(\"xxa\")) + \"\\n\");",
         "true false\n"},
    };
    for (const ModuleCase& c : cases)
    {
        fs::remove(folder / "two/m.qzc");
        write("two/m.qz", c.module);
        write("script.qz", c.script);
        DriverRun run = qzrun("--compile-modules script.qz");
        EXPECT_EQ(run.out, "INFO: compiled two/m.qzc\n" + c.out) << c.module;
        EXPECT_EQ(run.err, "") << c.module;
        ASSERT_TRUE(fs::exists(folder / "two/m.qzc")) << c.module;
        fs::remove(folder / "two/m.qz");
        run = qzrun("script.qz");
        EXPECT_EQ(run.out, c.out) << c.module;
        EXPECT_EQ(run.err, "") << c.module;
        EXPECT_EQ(run.status, 0) << c.module;
    }
}

} // namespace

} // namespace QzTest
