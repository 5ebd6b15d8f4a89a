// Must not compile: text that is not a literal reaches a diagnostic as its
// format. The test that builds this file expects the format-security error.
#include "core/Context.h"

void reportScriptText(Qz::Context& context, const char* scriptText) { context.error(scriptText); }
