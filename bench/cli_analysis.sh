#!/usr/bin/env bash
# Whole-process timings of the analysis commands on the large generated collection, side by side
# with `list`, which builds the same catalogue:
#   conflicts / list   (the sweep must add under 10%)
#   lint / list        (lint, which reads every file on its own, must stay within 1.5x)
#
#   bench/cli_analysis.sh [BUILD_DIR]      (default: build; ROUNDS and RUNS from the environment)
#
# The collection comes from gen_collection.py, in $TESSOLAN_BENCH_COLLECTION or
# <temp>/tessolan-bench-collection, generated there on first use. hyperfine times the four commands
# after warm-up runs (the files in the page cache), ROUNDS times over, so that a change in the
# machine's load falls on all of them alike; the ratios are of the minimum and the median of all runs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
cli="$PWD/$build/bin/tessolan-cli"
collection=${TESSOLAN_BENCH_COLLECTION:-${TMPDIR:-/tmp}/tessolan-bench-collection}
[ -x "$cli" ] || { echo "no $cli: build first" >&2; exit 1; }
[ -f "$collection/collection.txt" ] || python3 bench/gen_collection.py "$collection" >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

fw="$collection/firmware.cla"
app="--app-dir $collection"
for round in $(seq "${ROUNDS:-5}"); do
  # conflicts exits 6 when it finds some, lint 7 when it finds errors: neither is a failed run here.
  hyperfine --warmup 1 --runs "${RUNS:-3}" -N -i --export-json "$out/round$round.json" \
    "$cli list $fw $app" "$cli conflicts $fw $app" "$cli lint $app" "$cli lint --firmware $fw $app" >&2
done

python3 - "$out" <<'EOF'
import glob, json, statistics, sys
# Wall-clock ratios of the minimum and the median; on a busy machine the ratio of the mean CPU time
# (user + system) is the steadier figure, so it is shown too.
wall, cpu = {}, {}
for path in glob.glob(f"{sys.argv[1]}/round*.json"):
    for r in json.load(open(path))["results"]:
        label = r["command"].split()[1] + (" --firmware" if "--firmware" in r["command"] else "")
        wall.setdefault(label, []).extend(r["times"])
        cpu.setdefault(label, []).append(r["user"] + r["system"])
base = wall["list"]
print(f"list: {len(base)} runs, min {min(base) * 1e3:.0f} ms, median {statistics.median(base) * 1e3:.0f} ms")
for label in ("conflicts", "lint", "lint --firmware"):
    t = wall[label]
    print(f"{label} / list: min {min(t) / min(base):.3f}, median {statistics.median(t) / statistics.median(base):.3f},"
          f" cpu {statistics.mean(cpu[label]) / statistics.mean(cpu['list']):.3f}")
EOF
