# The steps every fuzz target's script takes, for those scripts to source
# (unzip/fuzz/run-fuzz.sh, kitcheck/fuzz/run-fuzz.sh); each keeps only its targets' seeds and
# limits. After `fuzz_args DEFAULT_SECONDS DEFAULT_TARGET "$@"`:
#   $root     the checkout
#   $build    the clang build with libFuzzer and the sanitizers (FUZZ_BUILD moves it)
#   $seconds, $jobs, $target   the script's [SECONDS] [JOBS] [TARGET], or the defaults
#   fuzz_build TARGET...   sets up the fuzzer's tools, configures the preset fuzz, builds
#   fuzz_run FUZZER CORPUS FINDINGS LOGS [OPTION...]   runs FUZZER (below $build) for $seconds
#                          on $jobs workers; folders below $build, options are libFuzzer's
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${FUZZ_BUILD:-$root/build/fuzz}

fuzz_args() {
  seconds=${3:-$1}
  jobs=${4:-4}
  target=${5:-$2}
}

fuzz_build() {
  "$root/scripts/setup.sh" --fuzz
  (cd "$root" && cmake --preset fuzz -B "$build" >/dev/null)
  ninja -C "$build" "$@"
}

fuzz_run() {
  local fuzzer=$1 corpus=$2 findings=$3 logs=$4
  shift 4
  export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
  mkdir -p "$build/$findings" "$build/$logs"
  # libFuzzer writes each job's log into the current folder.
  cd "$build/$logs"
  "$build/$fuzzer" "$build/$corpus" -artifact_prefix="$build/$findings/" \
    -max_total_time="$seconds" -timeout=10 -jobs="$jobs" -workers="$jobs" -print_final_stats=1 "$@"
}
