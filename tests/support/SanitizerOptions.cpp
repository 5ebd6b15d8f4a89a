// Defaults for the sanitizers in every test program: leaks are errors, and
// UndefinedBehaviorSanitizer prints a stack for what it reports.
// Locals stay on the real stack (no fake frames for use-after-return checks):
// the language runtime's collector finds the objects that locals refer to,
// and its backtraces find the node functions' frames, only by scanning the
// real stack of each thread.
extern "C" const char* __asan_default_options()
{
    return "detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0";
}
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
