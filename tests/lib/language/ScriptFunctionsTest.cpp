// Functions in scripts run by the qzrun driver: declarations, operators,
// forward declarations, defaults, returns, anonymous functions and what
// they capture, partial application and type variables.

#include "ScriptDriver.h"

#include <string>

namespace {

using ScriptFunctionsTest = QzTest::ScriptFolder;

TEST_F(ScriptFunctionsTest, FunctionsRun)
{
    expectScripts({
        {"function: fact(int; int n) { if (n <= 1) return 1; return n * fact(n - 1); } print(\"%d\\n\" % fact(5));",
         "120\n", "", 0},
        // Overloads by parameter type; the result type from the first return.
        {"function: f(int; int x) { return 1; } function: f(int; float x) { return 2; } "
         "print(\"%d\" % f(3)); print(\"%d\\n\" % f(1.5));",
         "12\n", "", 0},
        {"function: halve(float x) { if (x > 1.0) return x / 2; return 0; } print(halve(5.0));", "PRINT: 2.5\n", "", 0},
        // A body without return is the result, converted to the return type.
        {"function: g(float; int x) { x + 1; } print(g(2));", "PRINT: 3\n", "", 0},
        {"function: v(int x) { print(\"%d\\n\" % x); return; } v(4);", "4\n", "", 0},
        // Defaults are converted to the parameter type.
        {"function: d(float; int a, float b = 2, float c = 0.5) { return a + b + c; } print(d(1)); print(d(1, 3.0));",
         "PRINT: 3.5\nPRINT: 4.5\n", "", 0},
        // Calls compiled before the definition reach it, whatever its parameters are named.
        {"function: h(int; int n); print(\"%d \" % h(3)); function: h(int; int m) { return m * 3; } "
         "print(\"%d\\n\" % h(4));",
         "9 12\n", "", 0},
        {"operator: + (int; string s, int n) { return s.size() + n; } print(\"%d\\n\" % (\"abc\" + 4));", "7\n", "", 0},
        // Returns on every path, in blocks, after locals, and a path without one.
        {"function: sign(int; int x) { if (x < 0) return -1; if (x == 0) { int z = 0; return z; } int p = 1; return p; "
         "} "
         "print(\"%d \" % sign(-5)); print(\"%d \" % sign(0)); print(\"%d\\n\" % sign(7));",
         "-1 0 1\n", "", 0},
        {"function: most(int; int a, int b) { if (a > b) return a; else return b; } "
         "print(\"%d \" % most(2, 9)); print(\"%d\\n\" % most(9, 2));",
         "9 9\n", "", 0},
        {"function: g(int; int x) { if (x > 0) return 1; x; } print(\"%d \" % g(5)); print(\"%d\\n\" % g(-3));",
         "1 -3\n", "", 0},
        // A function reads the top-level variables as they are when it is called.
        {"int n = 3; function: f(int; int k) { return n + k; } n = 10; print(\"%d\\n\" % f(4));", "14\n", "", 0},
    });
}

TEST_F(ScriptFunctionsTest, ALongChainOfReturnsRuns)
{
    std::string script = "function: pick(int; int x) {";
    for (int k = 1; k <= 40; ++k)
        script += " if (x == " + std::to_string(k) + ") return " + std::to_string(k * 10) + ";";
    script += " return 0; } print(\"%d %d %d\\n\" % (pick(1), pick(40), pick(41)));";
    expectScripts({{script, "10 400 0\n", "", 0}});
}

// A named function reaches the locals around it: each call binds the very
// local it captured, whatever the caller names its own.
TEST_F(ScriptFunctionsTest, NamedFunctionsBindTheLocalsTheyCapture)
{
    const std::string unbound = "unable to bind free variable \"g\" in function \"m.inner\"\n";
    expectScripts({
        {"let g = 1; function: inner(int; int y) { return g + y; } function: other(int; int g) { return inner(0); } "
         "print(\"%d\\n\" % other(50));",
         "1\n", "", 0},
        // A function between them captures the local for the one it calls.
        {"function: outer(int; int n) { function: middle(int;) { function: inner(int;) { return n; } "
         "return inner(); } return middle(); } print(\"%d\\n\" % outer(7));",
         "7\n", "", 0},
        {"module: m { let g = 1; function: inner(int; int y) { return g + y; } print(\"%d\\n\" % inner(5)); }", "6\n",
         "", 0},
        // A module's locals end with its statements: calls from outside cannot bind them.
        {"module: m { let g = 1; function: inner(int; int y) { return g + y; } } let g = 100; "
         "print(\"%d\\n\" % m.inner(5));",
         "",
         "script.qz, line 1, char 110: " + unbound + "script.qz, line 1, char 110: Function argument mis-match\n", 2},
        {"module: m { function: add(int; int a, int b) { return a + b; } let inc = add(, 1); } print(m.inc(41));", "",
         "script.qz, line 1, char 101: Unable to reference variable \"m.inc\"\n"
         "script.qz, line 1, char 101: Function argument mis-match\n",
         2},
    });
}

TEST_F(ScriptFunctionsTest, AnonymousFunctionsCaptureValuesAndApplyPartially)
{
    expectScripts({
        {"function: add(int; int a, int b) { return a + b; } let inc = add(, 1); "
         "let twice = \\:(int x) { return x * 2; }; print(\"%d %d\\n\" % (inc(41), twice(21)));",
         "42 42\n", "", 0},
        // Each function value keeps the value it captured.
        {"function: adder((int; int); int n) { return \\:(int x) { return x + n; }; } "
         "let a5 = adder(5); let a7 = adder(7); print(\"%d \" % a5(37)); print(\"%d\\n\" % a7(1));",
         "42 8\n", "", 0},
        // Captured when the function value is made, not when it is called.
        {"function: later(int; int s) { int c = s; let next = \\:(int;) { return c + 1; }; c = 100; return next(); } "
         "print(\"%d\\n\" % later(1));",
         "2\n", "", 0},
        {"let y = 5; let f = \\:(int x) { return x + y; }; print(\"%d\\n\" % f(1));", "6\n", "", 0},
        {"function: apply(int; (int; int) f, int x) { return f(x); } "
         "print(\"%d\\n\" % apply(\\:(int x) { return x * 3; }, 5));",
         "15\n", "", 0},
        {"function: outer(int; int a) { function: inner(int; int b) { return a + b; } return inner(2); } "
         "print(\"%d\\n\" % outer(40));",
         "42\n", "", 0},
    });
}

TEST_F(ScriptFunctionsTest, TypeVariablesMakeOneFunctionPerArgumentType)
{
    expectScripts({
        {"function: dup('a; 'a x) { return x + x; } print(\"%d \" % dup(21)); print(dup(\"ab\")); print(dup(1.5));",
         "42 ababPRINT: 3\n", "", 0},
    });
}

TEST_F(ScriptFunctionsTest, FunctionErrorsStopTheScript)
{
    expectScripts({
        {"print(\"ran\"); function: f(int; int x) { return x; } function: f(int; int y) { return y; }", "",
         "script.qz, line 1, char 76: Redeclaration of \"f\" \n", 2},
        {"print(\"ran\"); function: f(float; int x) { return x; } function: f(int; int y) { return y; }", "",
         "script.qz, line 1, char 78: Redeclaration of \"f\" \n", 2},
        // The body of a function that cannot be declared reports only its own errors.
        {"print(\"ran\"); function: print(string s) { if (s eq \"\") return; return 1; }", "",
         "script.qz, line 1, char 40: Redeclaration of \"print\" which is a native function\n"
         "script.qz, line 1, char 73: Cannot cast return expression of type int to void in __lambda1.\n",
         2},
        {"print(\"ran\"); return 1;", "", "script.qz, line 1, char 24: Cannot return outside of a function.\n", 2},
        // A body the parser gives up closes: what follows is outside the function.
        {"function: f(int; int x) { return x +; } return 1;", "",
         "script.qz, line 1, char 38: syntax error\nscript.qz, line 1, char 50: Cannot return outside of a function.\n",
         2},
        {"let g = \\:(int x) { return x +; }; return 2;", "",
         "script.qz, line 1, char 32: syntax error\nscript.qz, line 1, char 45: Cannot return outside of a function.\n",
         2},
        // A local of the top level read in a module's body, which no function holds.
        {"print(\"ran\"); int x = 1; module: m { int y = x; }", "", "script.qz, line 1, char 48: syntax error\n", 2},
        {"function: k(int a) { return 1; 5; }", "", "script.qz, line 1, char 34: Statement unreachable.\n", 2},
        {"function: k(void; int a) { return 1; }", "",
         "script.qz, line 1, char 37: Cannot cast return expression of type int to void in k.\n", 2},
        {"function: k(int a) { if (a > 0) return 2.5; return \"s\"; }", "",
         "script.qz, line 1, char 56: Cannot cast string to return float.\n", 2},
        {"function: k(int; int a) { a; \"s\"; }", "",
         "script.qz, line 1, char 36: Function body returns string; cannot cast to int.\n", 2},
        {"function: g(int; int a = 1, int b) { return a + b; }", "",
         "script.qz, line 1, char 35: Default value missing for parameter b.\n", 2},
        {"function: g(int; int a = \"x\") { return a; }", "",
         "script.qz, line 1, char 30: Cannot cast string to int for default value of parameter a.\n", 2},
        {"int v = 1; function: g(int; int a = v) { return a; }", "",
         "script.qz, line 1, char 39: Parameter default value must be a constant expression.\n", 2},
        {"method: m(int; int n) { return n; }", "",
         "script.qz, line 1, char 22: method declaration not allowed in this context.\n", 2},
    });
}

} // namespace
