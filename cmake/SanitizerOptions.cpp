// Run-time options of AddressSanitizer and UndefinedBehaviorSanitizer, built into every program
// of a sanitized build (KORVANE_SANITIZE). Options in the environment still override these.

extern "C" {

// Leak checking is off: fontconfig, glib's type system, libvips' and Qt's process-wide caches are
// allocated once and never freed, and a leak report about them would fail every program at exit.
const char *__asan_default_options()
{
    return "detect_leaks=0";
}

// Any undefined behaviour ends the program with its stack, so the test that ran into it fails.
const char *__ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}
}
