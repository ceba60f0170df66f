// Run-time settings of the sanitized build: a huge request must reach the
// engine's own exhaustion report instead of an abort.  Leaks are reported
// like any other fault.
#ifdef PELKO_SANITIZED
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}
#endif
