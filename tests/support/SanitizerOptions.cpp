// Defaults for the sanitizers in every test program: leaks are errors, and
// UndefinedBehaviorSanitizer prints a stack for what it reports.
extern "C" const char* __asan_default_options() { return "detect_leaks=1:abort_on_error=0"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
