// The leak checker of the sanitized build sees the engine's own blocks: one
// that xmalloc made and nothing holds any more is reported, one still held
// is not, and the allocation is still counted.
#include "core/util.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/child.h"
#include "tests/support/engine.h"

#ifdef PELKO_SANITIZED
#include <sanitizer/lsan_interface.h>
#endif

namespace {

#ifdef PELKO_SANITIZED
// Sizes no other block of the child has, so that the report names them.
constexpr size_t dropped_size = 4321;
constexpr size_t held_size = 1234;

void *held_block = nullptr;

// Makes a block and forgets it.
__attribute__((noinline)) void drop_a_block()
{
    void *volatile block = xmalloc(dropped_size);
    memset(block, 1, dropped_size);
    block = nullptr;
}

// Writes over the stack the block's address may have been left on.
__attribute__((noinline)) void clear_stack()
{
    volatile char scratch[16384];
    for (size_t i = 0; i < sizeof scratch; ++i)
        scratch[i] = 0;
}
#endif

class LeakCheck : public pelko_test::EngineTest {};

TEST_F(LeakCheck, ABlockFromXmallocThatNothingHoldsIsReported)
{
#ifndef PELKO_SANITIZED
    GTEST_SKIP() << "the leak checker runs in the sanitized build only";
#else
    pelko_test::ChildRun run = pelko_test::run_in_child([] {
        int64_t before = totmalloc;
        held_block = xmalloc(held_size);
        drop_a_block();
        clear_stack();
        printf("counted %lld\n", static_cast<long long>(totmalloc - before));
        printf("leaks %d\n", __lsan_do_recoverable_leak_check());
    });
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("counted " + std::to_string(dropped_size + held_size)),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("leaks 1"), std::string::npos) << run.out << run.err;
    EXPECT_NE(run.err.find(std::to_string(dropped_size) + " byte(s) in 1 object(s)"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find(std::to_string(held_size) + " byte(s)"), std::string::npos) << run.err;
#endif
}

}  // namespace
