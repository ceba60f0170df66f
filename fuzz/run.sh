#!/bin/sh
# Runs every fuzz target for the given number of seconds (60 by default),
# as many side by side as there are cores (so the whole takes
# ceil(targets / cores) times that), each on its committed seeds plus what
# earlier runs found (kept in build-fuzz/corpus/).  Fails on any crash, leak,
# timeout (10 s) or out-of-memory (2 GiB); a failing input is left in
# build-fuzz/artifacts/<target>/.
#
# Every input starts a fresh game, and the engine's reset gives back all that
# the last input built, so a fuzzing process stays at the size of its largest
# input.  Should its resident size still pass PELKO_FUZZ_RESTART_MB (after its
# whole corpus), it ends between inputs with status 0 and the next process
# starts on the same corpus, until the target's time is up; the summary
# counts the processes, one per target when nothing grows.
#
# PELKO_FUZZ_TARGETS, when set, names the targets to run instead of all.
set -e
cd "$(dirname "$0")/.."
seconds=${1:-60}
export PELKO_FUZZ_RESTART_MB=${PELKO_FUZZ_RESTART_MB:-1536}
dir="$(pwd)/build-fuzz"
# The targets, one a line, with the longest input each reads (the bound in
# its source): the readers of modules and saves 1 MiB, a connection's bytes
# and packets 64 KiB.
target_table="
read_form 1048576
layer_rows 1048576
module 1048576
saved_game 1048576
cmdline 1048576
play 1048576
gif 262144
imf 65536
prefs 65536
net_frames 65536
net_dispatch 65536
"
targets=${PELKO_FUZZ_TARGETS:-$(echo "$target_table" | awk 'NF { print $1 }')}

max_len_of() {
  echo "$target_table" | awk -v t="$1" '$1 == t { print $2; found = 1 }
      END { if (!found) print 1048576 }'
}

cmake -S . -B "$dir" -DCMAKE_CXX_COMPILER=clang++ -DPELKO_FUZZ=ON \
      -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
jobs=$(nproc 2>/dev/null || echo 2)
[ "$jobs" -le 4 ] || jobs=4
cmake --build "$dir" -j "$jobs"

# Freed blocks are held back only briefly, so that memory in use is what
# the limit measures.
export ASAN_OPTIONS="quarantine_size_mb=16:${ASAN_OPTIONS:-}"

# What an input builds is held by the engine until the next input's reset,
# which libFuzzer's leak test after each input would take for a leak.  The
# leak check at the end of a process is made instead; it fails the run like
# a crash.

fuzz_one() {
  t=$1
  mkdir -p "$dir/corpus/$t" "$dir/artifacts/$t"
  : >"$dir/artifacts/$t/summary"
  end=$(( $(date +%s) + seconds ))
  while :; do
    left=$(( end - $(date +%s) ))
    [ "$left" -gt 0 ] || break
    "$dir/fuzz_$t" -max_len="$(max_len_of "$t")" -timeout=10 -rss_limit_mb=2048 -detect_leaks=0 \
        -max_total_time="$left" -print_final_stats=1 \
        -artifact_prefix="$dir/artifacts/$t/" \
        "$dir/corpus/$t" "$(pwd)/fuzz/corpus/$t" >"$dir/artifacts/$t/log" 2>&1 || {
      echo "fuzz target $t failed:" >&2
      tail -n 60 "$dir/artifacts/$t/log" >&2
      return 1
    }
    grep -E "^#[0-9]+[[:space:]].*cov:" "$dir/artifacts/$t/log" | tail -n 1 \
        >>"$dir/artifacts/$t/summary"
  done
  # Executions are counted from each process's last progress line, so the
  # sum is a lower bound.
  awk -v t="$t" -v s="$seconds" '{ n = $1; sub("#", "", n); runs += n;
      for (i = 1; i < NF; ++i) if ($i == "cov:") cov = $(i + 1) }
      END { printf "fuzz target %s: no fault in %d s, %d executions in %d processes, cov: %s\n",
            t, s, runs, NR, cov }' "$dir/artifacts/$t/summary"
}

# At most one target a core at a time: a target starts when one of the
# running ones ends.
cores=$(nproc 2>/dev/null || echo 2)
passed=0
failed=0
running=""
for t in $targets; do
  fuzz_one "$t" &
  running="$running $!"
  set -- $running
  if [ "$#" -ge "$cores" ]; then
    first=$1
    shift
    running="$*"
    if wait "$first"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
  fi
done
for p in $running; do
  if wait "$p"; then passed=$((passed + 1)); else failed=$((failed + 1)); fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
