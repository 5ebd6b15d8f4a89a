#ifndef QZ_TESTS_ARCHIVETEXTSAMPLE_H
#define QZ_TESTS_ARCHIVETEXTSAMPLE_H

// A module compiled from its text as compile-on-demand compiles a source:
// classes with methods, an override called through the base class, a
// method calling another and reading a field, a constructor of the user's
// own, and aliases of a type, a derived type, a function and a module.

#include "compiler/QzLangContext.h"
#include "exec/QzProcess.h"

namespace QzTest {

// Module shapes: Base (Count v) with name() and describe(pre = "is "),
// Derived overriding name(), Scaled with its own constructor and get(),
// size(x) = x + 1 under the alias grow, module inner with h() = 5 under the
// alias nested, both() = grow(1) + nested.h() + Scaled(1).get() = 17, and
// the aliases Count = int and Counts = int[].
extern const char* const textSample;
// Compiles and runs the text as the source `source`, every symbol recorded
// for the archive; the compiler reports to the context's error stream.
void compileTextSample(Qz::QzLangContext* context, Qz::Process* process, const char* source,
                       const char* text = textSample);

} // namespace QzTest

#endif
