#!/usr/bin/env bash
# Builds and runs the benchmarks and prints, for each case, our median, the median of the
# baseline measured in the same run and their ratio, checked against bench/targets.txt.
#   scripts/bench.sh [filter]     filter: a regular expression over benchmark names
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BENCH_BUILD:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build" $(ninja -C "$build" -t targets all | sed -n 's/^\(bench_[a-z0-9_]*\):.*/\1/p' | sort -u)
export QT_QPA_PLATFORM=offscreen
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
for b in "$build"/bin/bench_*; do
  "$b" --benchmark_filter="${1:-.}" --benchmark_repetitions="${BENCH_REPETITIONS:-5}" \
      --benchmark_report_aggregates_only=true --benchmark_format=json \
      >"$out/$(basename "$b").json"
done
python3 - "$out" bench/targets.txt "${1:-}" <<'PY'
import json, os, re, sys
out, targets_file, filtered = sys.argv[1], sys.argv[2], sys.argv[3] != ""
medians, counters = {}, {}
for f in sorted(os.listdir(out)):
    text = open(os.path.join(out, f)).read()
    # A program whose benchmarks the filter leaves out writes nothing.
    for b in (json.loads(text)["benchmarks"] if text.strip() else []):
        if b.get("aggregate_name") != "median":
            continue
        # Google Benchmark appends the run's options to the name (/iterations:N, /real_time).
        name = re.sub(r"(/(iterations|repeats|threads):\d+|/real_time|/manual_time)+$", "",
                      b["run_name"])
        unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        medians[name] = b["real_time"] * unit
        counters[name] = {k: v for k, v in b.items()
                          if k not in ("real_time", "cpu_time") and isinstance(v, (int, float))}
checks = []
for line in open(targets_file):
    line = line.split("#", 1)[0].split()
    if len(line) == 3:
        checks.append(line)
failed = 0
print(f"{'case':<44} {'baseline':<22} {'ours ms':>10} {'base ms':>10} {'ratio':>7} {'target':>8}")
for case, base, limit in checks:
    ours = medians.get(case + "/ours")
    limit = float(limit)
    if ours is None:
        if filtered:
            continue  # left out by the filter
        print(f"{case:<44} {base:<22} {'missing':>10}")
        failed += 1
        continue
    if base == "abs":
        value, shown_base = ours, "-"
    elif base.startswith("counter:"):
        value = counters[case + "/ours"].get(base[8:], float("nan"))
        shown_base = "-"
    else:
        b = medians.get(case + "/" + base)
        value = ours / b if b else float("nan")
        shown_base = f"{b:10.3f}" if b else "missing"
    ok = value <= limit
    failed += not ok
    print(f"{case:<44} {base:<22} {ours:10.3f} {shown_base:>10} {value:7.3f} {limit:8.3f}"
          f"{'' if ok else '  OVER'}")
others = sorted(n for n in medians if not any(n.startswith(c[0] + "/") for c in checks))
for n in others:
    print(f"{n:<67} {medians[n]:10.3f}")
sys.exit(1 if failed else 0)
PY
