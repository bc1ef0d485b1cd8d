#!/usr/bin/env bash
# Installs what is missing, builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test headless under them. The tests have their own build folder, build-tests/;
# the run command keeps its plain build in build/, so neither rebuilds the other.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build-tests -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DVELMORA_SANITIZE=ON >/dev/null
ninja -C build-tests
export QT_QPA_PLATFORM=offscreen
# The first fault or leak fails the test with its report. The programs the tests start (the
# simulated meters, the spreadsheet reader's process) inherit these settings.
# intercept_tls_get_addr=0: GCC 12's leak checker misreads glibc's dynamic thread-local blocks and
# can crash in its own tracer ("Tracer caught signal 11" after "DTLS ... at 0xf22") once a
# library with such blocks is loaded; a process that passed then fails with no leak at all.
export ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
set +e
ctest --test-dir build-tests --output-on-failure -j "$(nproc)" >build-tests/ctest.log 2>&1
rc=$?
set -e
cat build-tests/ctest.log
# ctest's summary is not the last line when tests fail; repeat it.
grep -E '^[0-9]+% tests passed' build-tests/ctest.log | tail -n 1
exit $rc
