#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
ninja -C build
export QT_QPA_PLATFORM=offscreen
set +e
ctest --test-dir build --output-on-failure -j "$(nproc)" >build/ctest.log 2>&1
rc=$?
set -e
cat build/ctest.log
# ctest's summary is not the last line when tests fail; repeat it.
grep -E '^[0-9]+% tests passed' build/ctest.log | tail -n 1
exit $rc
