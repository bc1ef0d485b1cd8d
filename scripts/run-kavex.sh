#!/usr/bin/env bash
# Installs what is missing, builds Kavex and starts it.
#   bash scripts/run-kavex.sh          Kavex with the machine's serial ports
#   bash scripts/run-kavex.sh --sim    Kavex with a simulated meter (kavex-sim) as its only port
# Further arguments go to kavex-sim when --sim is given (e.g. --readings 25,30,OL,-12.3).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER_LAUNCHER=ccache >/dev/null
if [ "${1:-}" != "--sim" ]; then
  ninja -C build kavex
  exec build/bin/kavex "$@"
fi
shift
ninja -C build kavex kavex-sim
out=$(mktemp)
build/bin/kavex-sim "$@" >"$out" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; rm -f "$out"' EXIT
for _ in $(seq 50); do
  [ "$(wc -l <"$out")" -ge 2 ] && break
  kill -0 "$sim" 2>/dev/null || { echo "kavex-sim did not start" >&2; exit 1; }
  sleep 0.1
done
device=$(head -n 1 "$out")
echo "Simulated meter on $device"
METER_PORTS="$device" build/bin/kavex
