// Scripts that throw and catch: what reaches a handler, handlers of every
// exception, throwing again, and what no handler takes.

#include "ScriptDriver.h"

namespace {

using ScriptExceptionsTest = QzTest::ScriptFolder;

TEST_F(ScriptExceptionsTest, HandlersTakeWhatTheirBodiesThrow)
{
    expectScripts({
        {"try { throw exception(\"boom\"); } catch (exception e) { print(e); }", "boom", "", 0},
        // A run-time error is an exception like any other.
        {"try { int[] a; a[0]; } catch (exception e) { print(e); }", "out of range", "", 0},
        {"try { throw exception(\"x\"); } catch (...) { print(\"any\"); }", "any", "", 0},
        // The first clause that takes the exception runs, and only it.
        {"try { throw exception(\"b\"); } catch (exception e) { print(\"1\"); } catch (...) { print(\"2\"); }", "1", "",
         0},
        // Without an exception the clauses are passed over.
        {"try { print(\"a\"); } catch (...) { print(\"b\"); } print(\"c\");", "ac", "", 0},
        // Thrown again from a clause, the exception reaches the outer handler.
        {"try { try { throw exception(\"in\"); } catch (...) { print(\"inner \"); throw; } }"
         " catch (exception e) { print(e); }",
         "inner in", "", 0},
        // A handler inside a loop takes each pass's exception; the loop goes on.
        {"for (int i = 0; i < 3; i++) { try { if (i == 1) throw exception(\"one\"); print(i); }"
         " catch (exception e) { print(e); } }",
         "0one2", "", 0},
        // Through calls, and out of a clause by return.
        {"function: g () { throw exception(\"in g\"); } try { g(); } catch (exception e) { print(e); }", "in g", "", 0},
        {"function: f (int; int a) { try { if (a > 1) throw exception(\"big \"); return a; }"
         " catch (exception e) { print(e); return -1; } } print(f(1)); print(f(5));",
         "1big -1", "", 0},
        // The clause's variable lives in the clause only: the outer one is untouched.
        {"exception e = exception(\"b\"); try { throw exception(\"a\"); } catch (exception e) { print(e); } print(e);",
         "ab", "", 0},
    });
}

TEST_F(ScriptExceptionsTest, WhatNoHandlerTakesEndsTheRun)
{
    expectScripts({
        {"print(\"a\"); throw exception(\"boom\"); print(\"b\");", "a", "uncaught: exception: \"boom\"\n", 1},
        {"try { throw exception(\"boom\"); } catch (exception e) { throw; }", "", "uncaught: exception: \"boom\"\n", 1},
        {"throw;", "", "uncaught: exception: \"Runtime Exception: rethrow with no current exception\"\n", 1},
        // A value no throw takes is bound late, like the other control statements.
        {"throw 1;", "",
         "uncaught: exception: \"attempted call to unresolved function \\\"__throw\\\" at script.qz, line 1, char "
         "9\"\n",
         1},
    });
}

// A header that fails closes the scope it opened: the same name declared
// after it at the top level is no redeclaration.
TEST_F(ScriptExceptionsTest, AFailedHeaderClosesItsScope)
{
    expectScripts({
        {"try { ; } catch (int e) { ; }\nint e = 1;", "",
         "script.qz, line 1, char 23: cannot cast \"object\" to \"int\" for assignment.\n"
         "script.qz, line 1, char 23: Unable to cast \"object\" to \"int\"\n"
         "script.qz, line 1, char 23: Illegal assignment to e.\n"
         "script.qz, line 1, char 23: Unexpected error in catch_declaration.\n",
         2},
        {"for (int i = 0; i < ; i++) print(i);\nint i = 1;", "",
         "script.qz, line 1, char 22: syntax error\nscript.qz, line 1, char 27: syntax error\n", 2},
    });
}

} // namespace
