// Run-time settings of the sanitized build.  Memory from xmalloc lives for
// the whole run by design, so it is not reported as leaked; a huge request
// must reach the engine's own exhaustion report instead of an abort.
#ifdef PELKO_SANITIZED
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:xmalloc\n";
}
#endif
