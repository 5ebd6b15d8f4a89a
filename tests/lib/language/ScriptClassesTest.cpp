// Scripts that declare classes and interfaces and build tuples, lists and
// aggregates, run by the qzrun driver.

#include "ScriptDriver.h"

namespace {

using ScriptClassesTest = QzTest::ScriptFolder;

const char* const point = "class: Point { int x; float y; } ";
const char* const show = "print(string(p) + \"\\n\");";

std::string withPoint(const std::string& statements) { return point + statements; }

TEST_F(ScriptClassesTest, AClassIsBuiltByItsFieldConstructorOrAnAggregate)
{
    expectScripts({
        {"class: Point { int x; int y; } Point p = Point(1, 2); print(string(p) + \"\\n\");", "Point {1, 2}\n", "", 0},
        // Missing fields stay zero; the value is the object itself.
        {withPoint("Point p = Point(); ") + show, "Point {0, 0.0}\n", "", 0},
        {withPoint("Point p = Point(3); ") + show, "Point {3, 0.0}\n", "", 0},
        {withPoint("Point p = Point(1, 2); p.x = p.x + 6; ") + show, "Point {7, 2.0}\n", "", 0},
        {withPoint("Point p = Point {1, 2.5}; ") + show, "Point {1, 2.5}\n", "", 0},
        {withPoint("Point p = {4, 0.5}; ") + show, "Point {4, 0.5}\n", "", 0},
        // Nested initializers build the type of their field.
        {withPoint("class: Line { Point a; Point b; } Line p = Line {{1, 2.5}, {3, 4}}; ") + show,
         "Line {Point {1, 2.5}, Point {3, 4.0}}\n", "", 0},
    });
}

TEST_F(ScriptClassesTest, DerivedClassesAndInterfaceBases)
{
    expectScripts({
        {"class: A { int x; } class: B : A { int y; } A p = B(1, 2); print(string(p) + \"\\n\");", "B {1, 2}\n", "", 0},
        // An interface among a class's bases is not a base class.
        {"interface: I { ; } interface: J : I { ; } class: C : J { int x; } C p = C(3); print(string(p) + \"\\n\");",
         "C {3}\n", "", 0},
        // An interface variable holds any implementing class's object.
        {"interface: I { ; } class: A : I { int x; } I i = A(3); print(string(i) + \"\\n\"); i = A(4); "
         "print(string(i) + \"\\n\");",
         "A {3}\nA {4}\n", "", 0},
        // Interfaces of one name in two scopes stay apart.
        {"module: m { interface: I { ; } } interface: I { ; } class: A : I { int x; } I i = A(3); "
         "print(string(i) + \"\\n\");",
         "A {3}\n", "", 0},
        {"class: A { int x; } interface: I : A { ; }", "",
         "script.qz, line 1, char 39: Interface \"I\" may not inherit from non-interface \"A\"\n", 2},
        {"interface: I { int x; }", "", "script.qz, line 1, char 22: An interface may not have member variables\n", 2},
        {"class: A { let x = 1; }", "", "script.qz, line 1, char 22: let may not be used in this context.\n", 2},
        // A second type of a name in one scope would make the name ambiguous.
        {"class: int { int x; }", "",
         "script.qz, line 1, char 13: Declaration of \"int\" shadows existing declaration.\n", 2},
        {"class: A { int x; } interface: A { ; }", "",
         "script.qz, line 1, char 35: Declaration of \"A\" shadows existing declaration.\n", 2},
    });
}

TEST_F(ScriptClassesTest, MethodsRunForTheObjectsOwnClass)
{
    const std::string shapes = "interface: Shape { function: area (float; Shape s); } "
                               "class: Sq : Shape { float s; method: area (float;) { return s * s; } } "
                               "class: Rect : Shape { float w; float h; method: area (float;) { return w * h; } } "
                               "function: show (void; Shape x) { print(string(x.area()) + \"\\n\"); } ";
    const std::string named = "class: Base { int v; method: name (string;) { return \"base\"; } "
                              "method: twice (string;) { return name() + name(); } } "
                              "class: Derived : Base { int w; method: name (string;) { return \"derived\"; } } ";
    expectScripts({
        {named + "Base b = Derived(1, 2); print(b.name() + \" \" + b.twice() + \"\\n\"); b = Base(1); "
                 "print(b.name() + \"\\n\");",
         "derived derivedderived\nbase\n", "", 0},
        {shapes + "show(Sq(3.0)); show(Rect(2.0, 5.0));", "9.000000\n10.000000\n", "", 0},
        {shapes + "Shape x = nil; show(x);", "", "uncaught: exception: \"nil argument to function\"\n", 1},
        // A method of the class's own name is its constructor: none is generated.
        {"class: P { int x; method: P (P; int a) { x = a * 10; } } P p = P(2); " + std::string(show), "P {20}\n", "",
         0},
    });
}

TEST_F(ScriptClassesTest, TuplesAndTupleTypes)
{
    expectScripts({
        {"int x = 1; int y = 2; print(\"%d %d\\n\" % (y, x));", "2 1\n", "", 0},
        {"(1, 2.5)", "(1, 2.5)\n", "", 0},
        {"(int, string) p = (1, \"a\"); " + std::string(show), "(1, \"a\")\n", "", 0},
        {"let p = ((1, 2), [3]); " + std::string(show), "((1, 2), [3])\n", "", 0},
        {"(1, nil)", "", "script.qz, line 1, char 9: nil is not allowed in this context\n", 2},
        // An element whose type is known only once a later function is read.
        {"function: f ((int, float);) { return (1, g()); } function: g (float;) { return 2.5; } "
         "print(string(f()) + \"\\n\");",
         "(1, 2.5)\n", "", 0},
    });
}

TEST_F(ScriptClassesTest, ListLiteralsTakeTheirFirstElementsType)
{
    expectScripts({
        {"[1, 2, 3]", "[1, 2, 3]\n", "", 0},
        {"int a = 5; [int] p = [a, a + 1,]; " + std::string(show), "[5, 6]\n", "", 0},
        {"[(1, \"a\"), (2, \"b\")]", "[(1, \"a\"), (2, \"b\")]\n", "", 0},
        {"[1, 2.5]", "",
         "script.qz, line 1, char 9: cannot construct \"[int]\" list because of inconsistant element types: at "
         "element 2: \"float\" does not match expected \"int\"\n",
         2},
        // Neither void nor a type variable has values a list could hold.
        {"[print(\"a\")]", "", "script.qz, line 1, char 13: unable to make a list of void\n", 2},
        {"['a] x;", "", "script.qz, line 1, char 5: unable to make a list of 'a\n", 2},
        // Reported where the list is written, once the later function is read.
        {"function: f ([int];) {\n  return [1, g()]; }\nfunction: g (float;) { return 2.5; }", "",
         "script.qz, line 2, char 17: cannot construct \"[int]\" list because of inconsistant element types: at "
         "element 2: \"float\" does not match expected \"int\"\n",
         2},
    });
}

} // namespace
