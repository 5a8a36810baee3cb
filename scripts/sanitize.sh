#!/usr/bin/env bash
# Builds the core tests and trimwell-cli with a sanitizer, in a build folder of
# their own, and runs them:
#   address  ASan and UBSan on the core and CLI tests (build-asan/); the tests
#            start the sanitized trimwell-cli, so both are checked.
#   thread   TSan on the tests that run the parallel batch (build-tsan/):
#            the batch tests in process, and the CLI and output-folder tests,
#            whose trimwell-cli runs several workers unless told --jobs 1.
# REPEAT (default 1) runs the chosen tests that many times. Exits non-zero on
# a failed test or a sanitizer report.
set -euo pipefail
cd "$(dirname "$0")/.."

kind=${1:-}
repeat=${REPEAT:-1}
case $kind in
  address)
    dir=build-asan sanitize=address,undefined
    # A test that caps trimwell-cli's address space (at 128 MiB, or less)
    # cannot run under ASan, which reserves terabytes of shadow memory up front. One that
    # runs it with 10 descriptors cannot either: UBSan checks a vtable pointer
    # by writing the memory it names into a pipe of its own, and with no
    # descriptor left for that pipe it reports a sound object as one with an
    # invalid vptr (the reports came exactly in the runs where strace showed
    # the runtime's pipe2 failing with EMFILE; TSan still runs that test).
    core_filter='*'
    cli_filter='-CliTest.VerboseShowsTheSizesOfFilesLeftAlone:CliTest.WithFewDescriptorsEachFileIsReportedAsItIs:CliTest.ShortOfMemoryARunTellsWhatItCouldNotDoAndNeverAborts'
    ;;
  thread)
    dir=build-tsan sanitize=thread
    core_filter='BatchTest.*'
    cli_filter='CliTest.*:OutputDir*:-CliTest.VerboseShowsTheSizesOfFilesLeftAlone:CliTest.ShortOfMemoryARunTellsWhatItCouldNotDoAndNeverAborts'
    ;;
  *)
    echo "usage: $0 address|thread" >&2
    exit 2
    ;;
esac

generator=()
command -v ninja >/dev/null && generator=(-G Ninja)
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
if [[ ! -f $dir/CMakeCache.txt ]]; then
  # -O1 with line tables: quicker to build than the release flags, fast
  # enough to run, and reports name file and line. No benchmarks; no fortify,
  # whose checked copies of the string functions hide accesses from ASan.
  cmake -S . -B "$dir" "${generator[@]}" "${launcher[@]}" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTRIMWELL_SANITIZE="$sanitize" -DTRIMWELL_BENCH=OFF \
    -DTRIMWELL_DEBIAN_BUILDFLAGS=OFF >/dev/null
fi
cmake --build "$dir" -j "$(nproc)" --target trimwell_tests trimwell_cli_tests trimwell-cli

# Any report fails the run: ASan and UBSan stop at the first, TSan exits with
# 66 when it has reported a race at all.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=0:exitcode=66:second_deadlock_stack=1
export XDG_CONFIG_HOME=$PWD/$dir/test-config
"$dir/trimwell_tests" --gtest_filter="$core_filter" --gtest_repeat="$repeat" --gtest_brief=1
"$dir/trimwell_cli_tests" --gtest_filter="$cli_filter" --gtest_repeat="$repeat" --gtest_brief=1
