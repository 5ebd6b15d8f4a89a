/*
 * Supplies a fixed list of short scripts that between them exercise the grammar, built on the
 * first call and shared by later ones. Callers receive a const reference to that one list, so they
 * must copy a text before changing it. The texts are meant for the parser alone: names such as a,
 * f and foo are used without being declared.
 */
#include "ScriptTexts.h"

namespace QzTest {

const std::vector<std::string>& grammarTexts()
{
    // Being static, the list outlives the call, which keeps the returned reference valid; an
    // ordinary local would leave it dangling. Its first construction is also safe between threads.
    static const std::vector<std::string> texts = {
        "",
        "1 + 2",
        "1 + 2;",
        "a = b = c;",
        "a, b",
        "f(a, b);",
        "f(, 1); f(1, );",
        "x:y:z",
        "1 - 2 - 3",
        "if (a) if (b) x = 1; else x = 2;",
        "if (a) -b;",
        "if a then 1 else 2",
        "{ x; { y; } }",
        "for (i = 0; i < 10; i++) x += i;",
        "while (true) { break; continue; }",
        "do x; while (y)",
        "repeat (3) x;",
        "try { f(); } catch (exception e) { throw; } catch (...) { ; }",
        "return; return 1;",
        "int x = 1, y; let (a, b) = c; global float z;",
        "function: f (int; int a, float b = 2.0) { return a; }",
        "\\: g (int x) ;",
        "operator: + (string; string a, bool b) { return a; }",
        "class: point { float x; float y; }",
        "interface: shape { method: area (float;); }",
        "union: tree { leaf int | node }",
        "module: geometry { int x; }",
        "documentation: { f \"doc\" \"free text\" }",
        "documentation: g \"doc\";",
        "require foo; use bar;",
        "n := 3; alias: m = int; alias: k = 2;",
        "let v = 1; case (v) { x -> 1; (a, b) : c -> 2; _ -> 3; }",
        "union: shape { circle float | empty } let s = shape.circle(1.0);\n"
        "case (s) { circle r -> r; empty -> 0.0; } let [h] = 1 : nil; let t : u = [2, 3]; let (p, _) = (1, 2);",
        "float[4,4]",
        "int[]",
        "(int; float)",
        "vector float[3]",
        "[1, 2, 3,]",
        "(+)",
        "x.y.z(1)[2]++",
        "'a",
    };
    return texts;
}

} // namespace QzTest
