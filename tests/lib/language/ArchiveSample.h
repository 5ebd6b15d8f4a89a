#ifndef QZ_TESTS_ARCHIVESAMPLE_H
#define QZ_TESTS_ARCHIVESAMPLE_H

// A module built as the compiler builds it from a source, and its archive:
// what the archive tests read back and the archive fuzz target starts from.

#include "compiler/QzLangContext.h"
#include "exec/QzProcess.h"

#include <string>

namespace QzTest {

// Module m of the source `source`: twice(int x, string s = "dflt") and
// twice(float x), each x + x; floaty, the value of the float overload; constants greeting = "hello", answer = 42 and
// words = ["a", "bc"]; a global count; a class Point with the fields int x
// and string label and their constructor; a union Shape of Circle float and
// Empty; top-level statements printing "init"
// and setting count to 3.
void buildSampleModule(Qz::QzLangContext* context, Qz::Process* process, const char* source);
// Module m compiled from text as from `source`: a class Link {int v; string
// label; Link next;}, a union Shape {Circle float | Empty | Named string |
// Boxed Link}, follow(Link l = nil) = l.next.label, describe(Shape s =
// Shape.Named("dflt")) = string(s), and a regex constant pattern = "q+z".
void buildObjectsModule(Qz::QzLangContext* context, Qz::Process* process, const char* source);
// The archive of everything the context recorded from that source.
std::string writeSampleArchive(Qz::Context* context, Qz::Process* process, const char* source);

} // namespace QzTest

#endif
