// Unions, patterns and case statements through the qzrun driver: each case
// is a script, what the driver writes and its exit status.

#include "ScriptDriver.h"

#include <string>
#include <vector>

namespace {

using ScriptPatternsTest = QzTest::ScriptFolder;

const std::string shape = "union: Shape { Circle float | Square float | Empty }\n";
const std::string area = "float a = -1.0;\n"
                         "case (s) { Circle r -> a = 3.0 * r * r; Square w -> a = w * w; Empty -> a = 0.0; }\n"
                         "print(a);\n";

TEST_F(ScriptPatternsTest, ACaseOverAUnionTakesTheArmOfTheValuesTag)
{
    expectScripts({
        {shape + "Shape s = Shape.Square(2.0);\n" + area, "PRINT: 4\n", "", 0},
        {shape + "let s = Shape.Circle(1.0);\n" + area, "PRINT: 3\n", "", 0},
        {shape + "let s = Shape.Empty;\n" + area, "PRINT: 0\n", "", 0},
        // A payload constructor of another type: the float made of the int.
        {shape + "let s = Shape.Square(3);\n" + area, "PRINT: 9\n", "", 0},
        // No arm fits: nothing runs.
        {shape + "let s = Shape.Empty; float a = -1.0;\ncase (s) { Circle r -> a = r; }\nprint(a);\n", "PRINT: -1\n",
         "", 0},
        // Only the first arm that fits runs; "_" takes anything.
        {shape + "let s = Shape.Circle(1.5);\ncase (s) { Square w -> print(\"square\"); _ -> print(\"other\"); "
                 "Circle r -> print(\"circle\"); }\nprint(\"\\n\");",
         "other\n", "", 0},
        // An arm's statement may be a case of its own.
        {shape + "let s = Shape.Circle(1.5);\n"
                 "case (s) { Circle r -> case (r) { 1.5 -> print(\"inner\"); _ -> print(\"no\"); } Empty -> ; }\n"
                 "print(\"\\n\");",
         "inner\n", "", 0},
    });
}

TEST_F(ScriptPatternsTest, AFunctionMatchesItsArgument)
{
    const std::string areaFunction =
        "function: area (float; Shape s) {\n"
        "    case (s) { Circle r -> return 3.0 * r * r; Square w -> return w * w; Empty -> return 0.0; }\n"
        "    return -1.0;\n"
        "}\n";
    expectScripts({
        {shape + areaFunction + "print(area(Shape.Square(2.0)));", "PRINT: 4\n", "", 0},
        {shape + areaFunction + "print(area(Shape.Circle(1.0))); print(area(Shape.Empty));", "PRINT: 3\nPRINT: 0\n", "",
         0},
        // Arms that recurse over the rest of a list.
        {"function: size (int; [int] l) { case (l) { _ : rest -> return 1 + size(rest); _ -> return 0; } return 0; }\n"
         "print(\"%d\\n\" % size([1, 2, 3]));",
         "3\n", "", 0},
        {"function: f (int x) { let (a, b) = (x, x + 1); return a * b; }\nprint(\"%d\\n\" % f(3));", "12\n", "", 0},
    });
}

TEST_F(ScriptPatternsTest, ValuePatternsCompareAndNamesBind)
{
    const std::string arms =
        "case (x) { 2 -> print(\"two\"); -3 -> print(\"minus three\"); y -> print(\"%d\" % (y + 1)); }\n"
        "print(\"\\n\");";
    expectScripts({
        {"let x = 2;\n" + arms, "two\n", "", 0},
        {"let x = -3;\n" + arms, "minus three\n", "", 0},
        {"let x = 7;\n" + arms, "8\n", "", 0},
        {"let s = \"b\"; case (s) { \"a\" -> print(\"a\"); \"b\" -> print(\"b\"); } print(\"\\n\");", "b\n", "", 0},
    });
}

TEST_F(ScriptPatternsTest, ListPatternsTakeTheHeadAndTheRest)
{
    // "[x, y]" is x, then y, then any rest; "a : b : rest" names the rest.
    const std::string arms = "case (l) { [x, 3] -> print(\"x3\\n\"); [1, y] -> print(\"1 %d\\n\" % y); "
                             "a : b : rest -> print(\"%d\\n\" % (a + b)); _ -> print(\"short\\n\"); }\n"
                             "print(\"\");";
    expectScripts({
        {"let l = 1 : (2 : nil);\n" + arms, "1 2\n", "", 0},
        {"let l = 2 : (3 : nil);\n" + arms, "x3\n", "", 0},
        {"let l = 4 : (5 : (6 : nil));\n" + arms, "9\n", "", 0},
        {"let l = 4 : nil;\n" + arms, "short\n", "", 0},
        // The empty list fails a list pattern instead of raising an exception.
        {"[int] l;\n" + arms, "short\n", "", 0},
        {"let [x, y] = [1, 2]; print(\"%d \" % (x + y));", "3 ", "", 0},
        {"let l = 1 : (2 : nil); let [a, b] = l; let h : t = l;\nprint(\"%d \" % (a * 10 + b)); t;", "12 [2]\n", "", 0},
    });
}

TEST_F(ScriptPatternsTest, TupleAndStructurePatternsBindTheFields)
{
    expectScripts({
        {"let (a, b) = (1, 2);\nprint(\"%d\\n\" % (a * 10 + b));", "12\n", "", 0},
        {"let ((a, b), _) = ((1, 2), 3);\nprint(\"%d\\n\" % (a + b));", "3\n", "", 0},
        {"let p = (1, \"x\");\ncase (p) { (2, s) -> print(\"two\"); (1, s) -> print(s); }\nprint(\"\\n\");", "x\n", "",
         0},
        {"class: P { int x; float y; }\nlet {a, b} = P(3, 1.5);\nprint(b);", "PRINT: 1.5\n", "", 0},
        {"union: U { Pair (int, int) | None }\nlet u = U.Pair(3, 4);\n"
         "case (u) { Pair (x, y) -> print(\"%d\\n\" % (x * y)); None -> ; }\nprint(\"\");",
         "12\n", "", 0},
        {"let (a, _) = (1, 2, 3);", "",
         "script.qz, line 1, char 24: Number of patterns (2) does not match number of fields (3) in type "
         "\"(int,int,int)\"\n",
         2},
        {"let {a} = (1, 2);", "",
         "script.qz, line 1, char 18: Pattern will not match against type \"(int,int)\", requires match of type "
         "pattern \"?class_not_tuple\"\n",
         2},
    });
}

TEST_F(ScriptPatternsTest, LetPatternsThatDoNotFitFail)
{
    expectScripts({
        {"[int] l; let [a] = l; print(\"x\");", "", "uncaught: exception: \"pattern match failed\"\n", 1},
        {"let 3 = 4; print(\"x\");", "", "uncaught: exception: \"pattern match failed\"\n", 1},
        {shape + "let s = Shape.Empty; let Shape.Circle r = s; print(\"x\");", "",
         "uncaught: exception: \"pattern match failed\"\n", 1},
        {shape + "let s = Shape.Circle(0.5); let Shape.Circle r = s; print(r);", "PRINT: 0.5\n", "", 0},
        {shape + "let Shape.Circle r = [1];", "",
         "script.qz, line 2, char 25: Unable to cast \"[int]\" to \"Shape.Circle\"\n", 2},
    });
}

TEST_F(ScriptPatternsTest, ArmBindingsStayInsideTheirArm)
{
    expectScripts({
        // The arm's r and w do not clash with the variables declared after the case.
        {shape + "let s = Shape.Circle(2.0);\ncase (s) { Circle r -> print(r); Square w -> print(w); }\n"
                 "int r = 1; float w = 2.5; print(w);",
         "PRINT: 2\nPRINT: 2.5\n", "", 0},
    });
}

TEST_F(ScriptPatternsTest, AnArmOfAnotherUnionAbandonsTheCase)
{
    const std::string unions = shape + "union: Other { Thing int }\nlet s = Shape.Circle(1.5);\n";
    expectScripts({
        {unions + "case (s) { Circle r -> print(r); Other.Thing w -> print(w); }\nint r = 1; print(r);", "",
         "script.qz, line 4, char 49: case pattern constructor \"Other.Thing\" does not match case expr type "
         "\"Shape\"\nscript.qz, line 4, char 49: invalid case pattern\n",
         2},
        // The first arm failing; an error after the case is still reported.
        {unions + "case (s) { Other.Thing w -> print(w); Circle r -> print(r); }\nfloat w = \"x\";", "",
         "script.qz, line 4, char 27: case pattern constructor \"Other.Thing\" does not match case expr type "
         "\"Shape\"\nscript.qz, line 4, char 27: invalid case pattern\n"
         "script.qz, line 5, char 14: cannot cast \"string\" to \"float\" for assignment.\n"
         "script.qz, line 5, char 14: Unable to cast \"string\" to \"float\"\n"
         "script.qz, line 5, char 14: Illegal assignment to w.\n",
         2},
        // A header the parser gives up closes its scopes: Circle is no tag
        // after it, and "int Circle" declares a variable.
        {unions + "case (s) oops;\nint z = 0; int Circle = 1; float y = \"s\";", "",
         "script.qz, line 4, char 13: syntax error\n"
         "script.qz, line 5, char 41: cannot cast \"string\" to \"float\" for assignment.\n"
         "script.qz, line 5, char 41: Unable to cast \"string\" to \"float\"\n"
         "script.qz, line 5, char 41: Illegal assignment to y.\n",
         2},
        // Its tags are visible only inside a case over it.
        {unions + "case (s) { Circle r -> print(r); }\nCircle q;", "", "script.qz, line 5, char 8: syntax error\n", 2},
    });
}

TEST_F(ScriptPatternsTest, TagConstructorsAndTheirReports)
{
    expectScripts({
        {shape + "Shape.Square(3);", "Shape.Square {3.0}\n", "", 0},
        {shape + "let s = Shape.Empty; s = Shape.Circle(0.5); s;", "Shape.Circle {0.5}\n", "", 0},
        {shape + "Shape.Circle;", "",
         "script.qz, line 2, char 13: type constructor Shape.Circle uses float construction "
         "semantics\n",
         2},
        // A second type of a name in one scope would make the name ambiguous.
        {shape + "union: Shape { Other int }\nfloat y = \"s\";", "",
         "script.qz, line 2, char 12: Declaration of \"Shape\" shadows existing declaration.\n"
         "script.qz, line 3, char 14: cannot cast \"string\" to \"float\" for assignment.\n"
         "script.qz, line 3, char 14: Unable to cast \"string\" to \"float\"\n"
         "script.qz, line 3, char 14: Illegal assignment to y.\n",
         2},
        // A tag holds its payload in place: a union has no size of its own
        // there. The union ends at its brace and what follows compiles.
        {shape + "union: Nested { Inner Shape | None }\nint x = 1; float y = \"s\";", "",
         "script.qz, line 2, char 29: Variant Tag \"Inner\" cannot hold a value of type \"Shape\"\n"
         "script.qz, line 3, char 25: cannot cast \"string\" to \"float\" for assignment.\n"
         "script.qz, line 3, char 25: Unable to cast \"string\" to \"float\"\n"
         "script.qz, line 3, char 25: Illegal assignment to y.\n",
         2},
        // An object of a derived class is held as far as the payload's class
        // goes, and is an object of that class there.
        {"class: A { int x; } class: B : A { int y; string s; } union: U { Holder A | Empty }\n"
         "let u = U.Holder(B(1, 2, \"hello\")); case (u) { Holder a -> print(string(a) + \"\\n\"); Empty -> ; } "
         "print(\"\");",
         "A {1}\n", "", 0},
    });
}

TEST_F(ScriptPatternsTest, PatternsThatCannotMatchTheirValuesType)
{
    expectScripts({
        {"let x = 1;\nlet (a, b) = x;", "",
         "script.qz, line 2, char 15: Pattern will not match against type \"int\", requires match of type pattern "
         "\"?tuple\"\n",
         2},
        {"let x = 1;\ncase (x) { [y] -> print(y); }", "",
         "script.qz, line 2, char 17: Pattern will not match against type \"int\", requires match of type pattern "
         "\"?list\"\nscript.qz, line 2, char 17: invalid case pattern\n",
         2},
    });
}

} // namespace
