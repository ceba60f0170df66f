// Run-time settings of the sanitized build for the programs of the SDL
// front end: a huge request must reach the engine's own exhaustion report
// instead of an abort, and the few hundred bytes that SDL keeps after
// SDL_Quit (all allocated inside libSDL2, which the SDL 1.2 compatibility
// layer loads) are not reported as leaks.
#ifdef PELKO_SANITIZED
extern "C" const char *__asan_default_options()
{
    return "allocator_may_return_null=1";
}

extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libSDL2\n";
}

// The suppressed blocks are expected; their count is no news on standard
// error, where the programs' own messages go.
extern "C" const char *__lsan_default_options()
{
    return "print_suppressions=0";
}
#endif
