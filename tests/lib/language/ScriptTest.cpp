// Scripts run by the qzrun driver: each case is a script, what the driver
// writes to standard output and standard error, and its exit status.

#include "ScriptDriver.h"

#include <string>
#include <vector>

namespace {

using QzTest::DriverRun;
using ScriptTest = QzTest::ScriptFolder;

// Status 0 goes with a script that ran to its end, 1 with an uncaught exception and 2 with a
// script that did not compile, so a wrong status shows which stage changed. The value of the last
// statement is printed, and only that one: "1; 2;" gives 2. The char in a report is one past the
// last token read: in "1 +;" the semicolon is char 4 and the report says 5. Strings print as
// values with their quotes, while print("x") writes the bare text, as the late binding case shows.
TEST_F(ScriptTest, ScriptsGiveTheirOutputAndStatus)
{
    // Expected values follow from number formats and edge rules. int.max + 1 wraps to -2147483648,
    // but the literal 2147483647 plus 1 gives 2147483648, so that literal is not added as an int.
    // A half holds at most 65504: 65520 lies midway to 65536 and becomes infinity, and 2049 lies
    // midway between 2048 and 2050 and goes to the even one. A third has half bits 0x3555; keeping
    // three mantissa bits rounds up to 0x3580, which is 13696. A regex group that took no part is
    // nil, and "x*" matches emptily around each letter of "abc".
    expectScripts({
        {"", "", "", 0},
        {"// nothing but a comment", "", "", 0},
        {"int", "", "", 0},
        {"1 +;", "", "script.qz, line 1, char 5: syntax error\n", 2},
        {"x = 1\nwhile (a) b;", "", "script.qz, line 2, char 5: syntax error\n", 2},
        {std::string(20000, '('), "", "script.qz, line 1, char 10000: memory exhausted\n", 2},
        {"\"open", "", "script.qz, line 1, char 6: syntax error\n", 2},
        // Found by fuzzing: a list the parser dropped joined the statements
        // around it; a name found unknown while resolving failed the run.
        {";try{;}catch(...){;}|;", "", "script.qz, line 1, char 22: syntax error\n", 2},
        {"operator: + (string; ) { ret; }", "", "script.qz, line 1, char 30: Unresolved reference to \"ret\"\n", 2},
        // Values, computed while compiling where the operands are constants.
        {"1 + 2 * 3", "7\n", "", 0},
        {"1 - 2 - 3", "-4\n", "", 0},
        {"7 / 0", "0\n", "", 0},
        {"-7 % 2", "-1\n", "", 0},
        {"int.max + 1", "-2147483648\n", "", 0},
        {"2147483646 + 1", "2147483647\n", "", 0},
        {"2147483647 + 1", "2147483648\n", "", 0},
        {"2147483648 + 1", "2147483649\n", "", 0},
        {"1.5 + 2", "3.5\n", "", 0},
        {"int(2.7)", "2\n", "", 0},
        {"if 1 < 2 then \"a\" else \"b\"", "\"a\"\n", "", 0},
        {"if 2 < 1 then nil else \"b\"", "\"b\"\n", "", 0},
        {"vector float[3](1.0, 2.0, 3.0) + 2.0", "<3, 4, 5>\n", "", 0},
        {"\"abc\".substr(1, 1) + \"abc\".size()", "\"b3\"\n", "", 0},
        {"int[](1, 2, 3)[-1]", "3\n", "", 0},
        {"1; 2;", "2\n", "", 0},
        // Halves, and the math and math_util modules.
        {"half(0.1)", "0.0999756h\n", "", 0},
        {"half(65520.0)", "inf.0h\n", "", 0},
        {"-half(0.0)", "-0.0h\n", "", 0},
        {"half(2049.0)", "2048.0h\n", "", 0},
        {"half.bits(half.round(half(1.0) / 3, 3))", "13696\n", "", 0},
        {"half.round(half.max, 0)", "32768.0h\n", "", 0},
        {"\"%.3e\" % half(0.1)", "\"9.998e-02\"\n", "", 0},
        {"math.sin(1.0)", "0.841471\n", "", 0},
        {"math.max(2, 3)", "3\n", "", 0},
        {"math.abs(0.0)", "-0.0\n", "", 0},
        {"math.max(0.0, -0.0)", "-0.0\n", "", 0},
        {"math.abs(int.min)", "-2147483648\n", "", 0},
        {"math.vec3f(1.0, 2.0, 3.0)", "<1, 2, 3>\n", "", 0},
        {"math_util.clamp(5.0, 10.0, 0.0)", "10.0\n", "", 0},
        {"math_util.degrees(3.14159265)", "180.0\n", "", 0},
        {"math_util.hermite(3.0, 7.0, 5.0, 11.0, 1.0)", "4.0\n", "", 0},
        {"math_util.noise(math.vec3f(1.0, 1.0, 1.0))", "0.0\n", "", 0},
        {"math_util.lerp(math.vec2f(0.0, 2.0), math.vec2f(2.0, 4.0), 0.5)", "<1, 3>\n", "", 0},
        // glibc's rand() % 100 after srand(7).
        {"math_util.seed(7); math_util.random(100);", "77\n", "", 0},
        {"int[3] { 1, 2, 3 }", "int[3] {1, 2, 3}\n", "", 0},
        {"(+)", "+\n", "", 0},
        {"'1", "", "script.qz, line 1, char 3: placeholder parameter not yet implemented\n", 2},
        {"(float[2])[2] { {1.0, 2.0}, {3.0, 4.0} }", "float[2][2] {float[2] {1.0, 2.0}, float[2] {3.0, 4.0}}\n", "", 0},
        // Late binding: a call nothing fits fails when it is reached.
        {"print(\"x\"); true - 1;", "x",
         "uncaught: exception: \"attempted call to unresolved function \\\"-\\\" at script.qz, line 1, char 22\"\n", 1},
        // Types that cannot be made.
        {"vector int[4]", "", "script.qz, line 1, char 14: vector type modifier does not apply to type int[4]\n", 2},
        {"float[,4]", "", "script.qz, line 1, char 10: unable to make 2 dimensional dynamic array of float\n", 2},
        {"float[100000,100000,100000]", "",
         "script.qz, line 1, char 28: unable to make 3 dimensional array of float\n", 2},
        {"int[string]", "", "script.qz, line 1, char 12: array dimensions must be integer constants, not the type string\n", 2},
        {"float[,4]\nint[3]", "", "script.qz, line 1, char 10: unable to make 2 dimensional dynamic array of float\n", 2},
        // An exception while computing a constant fails the compilation.
        {"\"abc\".substr(6, 1)", "",
         "ERROR: While reducing \"substr\" during parsing:\nERROR:  an exception was thrown.\n"
         "script.qz, line 1, char 19: Function argument mis-match\n",
         2},
        // The runtime module: text evaluated at run time, names and symbols.
        {"runtime.eval(\"1 + 2\", nil)", "\"3\"\n", "", 0},
        {"runtime.eval(\"1 +\", nil)", "",
         "runtime.eval, line 1, char 4: syntax error\nuncaught: exception: \"syntax error\"\n", 1},
        {"runtime.symbol_fully_qualified_name(runtime.symbol_from_name(runtime.intern_name(\"runtime.eval\")))",
         "\"runtime.eval\"\n", "", 0},
        {"runtime.build_os()", "\"LINUX\"\n", "", 0},
        // Regular expressions.
        {"regex(\"a+b\").match(\"xxaab\")", "true\n", "", 0},
        {"regex(\"A\", regex.IgnoreCase | regex.Extended).match(\"a\")", "true\n", "", 0},
        {"regex(\"(a)(x)?\").smatch(\"ba\")", "string[] {\"a\", \"a\", nil}\n", "", 0},
        {"regex(\"(a)(b)\").replace(\"xaby\", \"\\\\2\\\\1\")", "\"xbay\"\n", "", 0},
        {"regex(\"x*\").replace(\"abc\", \"-\")", "\"-a-b-c-\"\n", "", 0},
        {"regex(\"ab+\")", "\"ab+\"r\n", "", 0},
        {"regex(\"(\")", "", "uncaught: exception: \"Regular exression error: Unmatched ( or \\(\"\n", 1},
        {"1 = 2", "", "script.qz, line 1, char 6: illegal assignment from \"int\" to \"int\" in this context.\n"
                      "script.qz, line 1, char 6: operator= is not defined for: int = int\n", 2},
    });
}

// Constant operands are computed while compiling, so a million ones end as the value 1000000. The
// undeclared x cannot be folded, so its chain stays nested and must stop at the depth limit with
// an ordinary report. Either way the driver has to exit with a status of its own instead of
// running out of stack.
TEST_F(ScriptTest, AMillionTermChainEndsWithAResultOrAnError)
{
    struct Case
    {
        std::string term;
        std::string out;
        // Searched for inside standard error, not compared whole. The empty string is found at
        // position 0 of whatever was written, so the first case relies on the size and status
        // checks instead.
        std::string err;
        int status;
    };
    const std::vector<Case> cases = {
        {"1", "1000000\n", "", 0},
        {"x", "", "expression nested more than 2000 levels deep\n", 2},
    };
    for (const Case& c : cases)
    {
        // The first term stands without an operator and the loop starts at 1, so 999999 further
        // terms make exactly a million.
        std::string script = c.term;
        for (int i = 1; i < 1000000; ++i)
            script += " + " + c.term;
        // The file has to exist before the driver is started, since only its name goes on the
        // command line. Each case overwrites the script of the one before.
        write("chain.qz", script);
        const DriverRun run = qzrun("chain.qz");
        EXPECT_EQ(run.out, c.out) << c.term;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.term;
        // Bounds the report: an error repeated for each term or level would run far past 200
        // bytes, while the single depth message fits easily.
        EXPECT_LT(run.err.size(), 200u) << c.term;
        EXPECT_EQ(run.status, c.status) << c.term;
    }
}

// Each script here must finish with status 0 and an empty standard error, so even a stray warning
// fails its case.
TEST_F(ScriptTest, StatementsDeclareRunAndPrint)
{
    struct Case
    {
        std::string script;
        std::string out;
    };
    // Traces for the less obvious results: y = x++ stores 5 and leaves 6, and adding 3 makes 9.
    // Assigning w after w := y changes y, so := binds a second name to the variable and does not
    // copy it. erase(1, 2) removes two elements from index 1, leaving 10 and 40, and index -1
    // reads the last. An else belongs to the nearest if, so the outer false leaves x at 0.
    // for_index with one index over a 2 by 3 array counts 0 to 5, which sum to 15.
    const std::vector<Case> cases = {
        {"int x = 5; int y = x++; x += 3; print(\"%d %d\\n\" % (y, x));", "5 9\n"},
        {"N := 10; print(\"%d\\n\" % (N * 2));", "20\n"},
        {"M := -3; alias: K = 4; L := M; print(\"%d \" % L); print(\"%d\\n\" % K);", "-3 4\n"},
        {"int y = 1; w := y; w = 6; print(\"%d\\n\" % y);", "6\n"},
        {"global int g = 4; let z = 2.5; print(\"%d\\n\" % g); print(z);", "4\nPRINT: 2.5\n"},
        {"int s = 0; for (int i = 0; i < 5; i++) { if (i == 3) continue; s += i; } print(\"%d\\n\" % s);", "7\n"},
        {"int s = 0; for_each (x; int[](1, 2, 3, 4)) s += x; print(\"%d\\n\" % s);", "10\n"},
        {"int[] a; a.push_back(10); a.push_back(20); a.push_back(30); a.push_back(40); a.erase(1, 2);\n"
         "print(\"%d \" % a.size()); print(\"%d\\n\" % a[-1]);",
         "2 40\n"},
        {"int x = 0; if (false) if (true) x = 1; else x = 2; print(\"%d\\n\" % x);", "0\n"},
        {"int n = 0; while (true) { n++; if (n == 5) break; } print(\"%d\\n\" % n);", "5\n"},
        {"int d = 0; do d += 2; while (d < 7); print(\"%d\\n\" % d);", "8\n"},
        {"int r = 0; repeat (3) r += 1; print(\"%d\\n\" % r);", "3\n"},
        {"int c = 0; float[2,3] m; for_index (i; m) c += i; print(\"%d\\n\" % c);", "15\n"},
        {"alias: S = string; S s = \"x\"; print(s);", "x"},
        {"int t = 0; { int u = 2; t = u; } { int u = 3; t += u; } print(\"%d\\n\" % t);", "5\n"},
        {"int k = 0; for (int i = 0; i < 2; i++) k++; for (int i = 0; i < 3; i++) k++; print(\"%d\\n\" % k);", "5\n"},
        {"int q; float f; print(\"%d\\n\" % q); print(f);", "0\nPRINT: 0\n"},
        {"let x = 1, y = 2.5; let _ = 3; print(\"%d\\n\" % x); print(y);", "1\nPRINT: 2.5\n"},
        {"int a = 1, b; b = a + 1; b;", "2\n"},
        // The folded forms' arithmetic, computed at run time through variables.
        {"int a = 7; int b = 0; a / b;", "0\n"},
        {"int a = 7; -a % 2;", "-1\n"},
        {"int m = int.max; m + 1;", "-2147483648\n"},
        {"let big = 2147483647; big + 1;", "2147483648\n"},
        {"let bigger = 2147483648; bigger + 1;", "2147483649\n"},
        {"int one = 1; int two = 2; int three = 3; one + two * three;", "7\n"},
        {"int one = 1; int two = 2; int three = 3; one - two - three;", "-4\n"},
        {"print((vector float[3](1.0, 2.0, 3.0)).y);", "PRINT: 2\n"},
    };
    for (const Case& c : cases)
    {
        const DriverRun run = runScript(c.script);
        EXPECT_EQ(run.out, c.out) << c.script;
        EXPECT_EQ(run.err, "") << c.script;
        EXPECT_EQ(run.status, 0) << c.script;
    }
}

// An empty standard output is the point of the first case: its print comes before the faulty
// declaration, yet must not run, because the whole script is compiled first. Status 2 tells these
// failures from the run time ones, which end with 1.
TEST_F(ScriptTest, StatementErrorsAreReportedBeforeAnythingRuns)
{
    struct Case
    {
        std::string script;
        std::string err;
    };
    // One mistake may give several reports, and their order is part of the expectation: the string
    // assigned to an int yields three lines, from the failed cast to the rejected assignment. In
    // the first case the second x is char 24, so the report says 25.
    const std::vector<Case> cases = {
        {"print(\"a\"); int x; int x;",
         "script.qz, line 1, char 25: Declaration of \"x\" shadows existing declaration.\n"},
        {"for_each (x; 5) ;",
         "script.qz, line 1, char 16: The for_each statement requires a collection; Type int is not a collection\n"},
        {"for_index (i; 2.0) ;",
         "script.qz, line 1, char 19: The for_index statement requires an array; Type float is not a array\n"},
        {"int x = \"a\";", "script.qz, line 1, char 13: cannot cast \"string\" to \"int\" for assignment.\n"
                           "script.qz, line 1, char 13: Unable to cast \"string\" to \"int\"\n"
                           "script.qz, line 1, char 13: Illegal assignment to x.\n"},
        {"void v;", "script.qz, line 1, char 7: Type void makes no sense in this context.\n"},
        {"let q;", "script.qz, line 1, char 7: syntax error\n"},
        {"int := float;", "script.qz, line 1, char 14: Defining int to be float is a bad idea.\n"},
        {"float w = 10 px;", "script.qz, line 1, char 16: Unknown suffix \"px\".\n"},
    };
    for (const Case& c : cases)
    {
        const DriverRun run = runScript(c.script);
        EXPECT_EQ(run.out, "") << c.script;
        EXPECT_EQ(run.err, c.err) << c.script;
        EXPECT_EQ(run.status, 2) << c.script;
    }
    // Defining a type as itself only warns.
    const DriverRun run = runScript("int := int; 1;");
    // The warning goes to standard error while the script still compiles, so the value of its last
    // statement is printed and the status stays 0.
    EXPECT_EQ(run.out, "1\n");
    EXPECT_EQ(run.err, "script.qz, line 1, char 12: So you're defining int to be itself?\n");
    EXPECT_EQ(run.status, 0);
}

TEST_F(ScriptTest, ALoopOverABodyThatFailedToCompileIsAnError)
{
    // Found by fuzzing: the loop's call was built over the failed body's missing node.
    const std::string script("while (true) \0\0b\x90\0N\xc2\x05 continue; }", 33);
    // The script contains zero bytes, so it is built with its length of 33. Built from the literal
    // alone it would end at the first zero, after the 13 characters of the loop's head, and the
    // broken body would never reach the parser.
    const DriverRun run = runScript(script);
    EXPECT_EQ(run.out, "");
    // The wording is left open; what counts is that something is reported and that the driver
    // exits with the status of a failed compilation.
    EXPECT_NE(run.err, "");
    EXPECT_EQ(run.status, 2);
}

// These scripts compile, and the error comes up only when the faulty statement is reached, so the
// text printed before it must still appear. The condition of while (1) is an int, for which no
// "__while" fits, so the loop fails as an unresolved call just as true - 1 does.
TEST_F(ScriptTest, RunTimeErrorsAndLateBindingEndTheRunAfterWhatCameBefore)
{
    struct Case
    {
        std::string script;
        std::string errHolds;
    };
    const std::vector<Case> cases = {
        {"print(\"ran\\n\"); int[] a; a[0];", "out of range"},
        {"print(\"ran\\n\"); while (1) ;",
         "attempted call to unresolved function \\\"__while\\\" at script.qz, line 1, char 28"},
        {"print(\"ran\\n\"); true - 1;",
         "attempted call to unresolved function \\\"-\\\" at script.qz, line 1, char 26"},
    };
    for (const Case& c : cases)
    {
        const DriverRun run = runScript(c.script);
        EXPECT_EQ(run.out, "ran\n") << c.script;
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: nothing may be written to standard error ahead of the uncaught exception.
        EXPECT_EQ(run.err.rfind("uncaught: ", 0), 0u) << c.script << ": " << run.err;
        EXPECT_NE(run.err.find(c.errHolds), std::string::npos) << c.script << ": " << run.err;
        EXPECT_EQ(run.status, 1) << c.script;
    }
}

// Status 3 stands for a run that never got to compiling: wrong arguments or a file that cannot be
// opened. Text given with -e is named "-e" in reports, where a script file has its own name. An
// empty text is a valid script, but -e with nothing after it is a usage error, as are two mode
// options together.
TEST_F(ScriptTest, TextAndUsage)
{
    const std::string usage = "ERROR: usage: qzrun [--compile-modules | --compile-docs] FILE | qzrun [...] -e TEXT\n";
    const struct
    {
        // The whole command line after the program name. The single quotes group an argument and
        // are not part of the script, which is why the semicolon in '1 +;' is reported as char 5
        // and not 6.
        std::string arguments;
        std::string err;
        int status;
    } cases[] = {
        {"-e '1 +;'", "-e, line 1, char 5: syntax error\n", 2},
        {"-e ''", "", 0},
        {"", usage, 3},
        {"-e", usage, 3},
        {"-x y", usage, 3},
        {"--compile-modules -e ''", "", 0},
        {"--compile-docs --compile-modules -e ''", usage, 3},
        {"a b", usage, 3},
        {"missing.qz", "ERROR: stream open failure\n", 3},
    };
    for (const auto& c : cases)
    {
        const DriverRun run = qzrun(c.arguments);
        EXPECT_EQ(run.out, "") << c.arguments;
        EXPECT_EQ(run.err, c.err) << c.arguments;
        EXPECT_EQ(run.status, c.status) << c.arguments;
    }
}

} // namespace
