/*
 * Holds the source text of a small module and the helper that compiles and runs it with archiving
 * on. A caller passes its own context and process, and may pass another text in place of the
 * sample. The text crosses classes, aliases and a nested module, so that running both() touches
 * most of them.
 */
#include "ArchiveTextSample.h"

namespace QzTest {

using namespace Qz;

const char* const textSample = "module: shapes {\n"
                               "  alias: Count = int;\n"
                               "  alias: Counts = int[];\n"
                               "  class: Base { Count v; method: name (string;) { return \"base\"; }\n"
                               "    method: describe (string; string pre = \"is \") { return pre + name() "
                               "+ string(v); } }\n"
                               "  class: Derived : Base { int w; method: name (string;) { return "
                               "\"derived\" + string(w); } }\n"
                               "  class: Scaled { int k; method: Scaled (Scaled; int a) { k = a * 10; } "
                               "method: get (int;) { return k; } }\n"
                               "  function: size (int; int x) { return x + 1; }\n"
                               "  alias: grow = size;\n"
                               "  module: inner { function: h (int;) { return 5; } }\n"
                               "  alias: nested = inner;\n"
                               "  function: both (int;) { Counts c = Counts(); return grow(1) + "
                               "nested.h() + Scaled(1).get(); }\n"
                               "}\n";

void compileTextSample(QzLangContext* context, Process* process, const char* source, const char* text)
{
    // Archiving is on for this one evaluation only, while annotation stays on in the context after
    // the return.
    context->setArchiving(true);
    context->setAnnotate(true);
    // Text and source name are both plain strings, so swapping them would still compile.
    context->evalText(text, source, process, {});
    context->setArchiving(false);
}

} // namespace QzTest
