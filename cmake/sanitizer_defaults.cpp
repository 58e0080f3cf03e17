// Linked into every program of a TELVARO_SANITIZE build, so that tests,
// benchmarks and the program itself run with the same sanitizer settings
// however they are started (ctest, test discovery at build time, by hand).
// Options in ASAN_OPTIONS / LSAN_OPTIONS / UBSAN_OPTIONS still apply on top.

extern "C" {

const char* __asan_default_options()
{
    // Not strict_string_checks: it takes libxkbcommon's valid strndup() of an
    // unterminated buffer (every start on X11) for an overflow.
    return "halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1:detect_leaks=1";
}

const char* __ubsan_default_options()
{
    return "halt_on_error=1:print_stacktrace=1";
}

// Leaks inside libraries we do not build (their caches live until exit).
// Only frames of other libraries are named here, never our own code.
const char* __lsan_default_suppressions()
{
    return
#include "lsan_suppressions.inc"
        ;
}

} // extern "C"
