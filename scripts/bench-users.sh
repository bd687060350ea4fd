#!/usr/bin/env bash
# The benchmarks of sections as users bring them (bench/surveyed_section.h): the geometry build, the window's open,
# Calculate, F5 with the default search, a point edited in the table and dragged on the canvas, a zoom step, save
# and the batch of a typical project; printed as one table (Markdown) with the growth of the geometry build and the
# batch's ratio to its searches.
#
#   scripts/bench-users.sh [build-dir] [> table.md]
#
# Each case runs in a process of its own under a time limit (BENCH_TIMEOUT seconds, 120 by default): a case that
# exceeds it is shown as "> limit". Quick cases are repeated (BENCH_REPETITIONS, 3 by default) and their median
# shown; cases of 20,000 points run once. The machine's load is printed beside the numbers: other work on it slows
# them. The GUI cases run offscreen with a private HOME (bench/private_window_home.h).
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build}"
limit="${BENCH_TIMEOUT:-120}"
repetitions="${BENCH_REPETITIONS:-3}"
jobs="${BENCH_BUILD_JOBS:-3}"

nice -n 5 cmake --build "$build" -j"$jobs" --target bench_geometry bench_user_sections >&2

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen

load_before="$(uptime)"
n=0
# run <program> <anchored filter> <repetitions>: one case, its JSON in $out (none when it failed or timed out).
run() {
    n=$((n + 1))
    local file="$out/$(printf '%03d' "$n").json"
    local flags=(--benchmark_filter="$2" --benchmark_out="$file" --benchmark_out_format=json)
    if [ "$3" -gt 1 ]; then
        flags+=(--benchmark_repetitions="$3" --benchmark_report_aggregates_only=true)
    fi
    echo "running $1 $2" >&2
    if ! timeout "$limit" nice -n 5 "$build/bench/$1" "${flags[@]}" >/dev/null 2>"$out/$(printf '%03d' "$n").err"; then
        echo "$1 $2" >"$out/$(printf '%03d' "$n").timedout"
        rm -f "$file"
    fi
}

reps() { if [ "$1" -ge 20000 ]; then echo 1; else echo "$repetitions"; fi; }

for points in 1000 5000 20000; do
    for layers in 2 5; do
        for water in 1 0; do
            run bench_geometry "^BM_BuildSurveyedSection/points:$points/layers:$layers/water:$water(/|\$)" "$(reps $points)"
        done
    done
done
for points in 1000 5000 20000; do
    run bench_geometry "^BM_CircleEntryExitOnGround/points:$points\$" "$repetitions"
done
for bench in Open Calculate DefaultSearch EditPointInTable DragMove DragPoint ZoomStep Save; do
    for points in 1000 5000 20000; do
        for layers in 2 5; do
            run bench_user_sections "^BM_$bench/points:$points/layers:$layers\$" "$(reps $points)"
        done
    done
done
for bench in OpenTypical SaveTypical BatchTypical TypicalCasesOneByOne TypicalSearchesDirect; do
    run bench_user_sections "^BM_$bench(/|\$)" "$repetitions"
done
load_after="$(uptime)"

python3 - "$out" "$limit" "$load_before" "$load_after" <<'EOF'
import glob, json, math, os, re, sys

out, limit, load_before, load_after = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4]
scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}
rows = []  # (name, points, layers, detail, ms or None, note)
times = {}


def parse(name):
    m = re.match(r"BM_(\w+?)(?:/points:(\d+))?(?:/layers:(\d+))?(?:/water:(\d))?(?:/|$)", name)
    base, points, layers, water = m.groups()
    detail = "" if water is None else ("water table" if water == "1" else "dry")
    return base, points or "", layers or "", detail


for path in sorted(glob.glob(os.path.join(out, "*.json")) + glob.glob(os.path.join(out, "*.timedout"))):
    if path.endswith(".timedout"):
        program, pattern = open(path).read().split(" ", 1)
        name = pattern.strip().lstrip("^").replace("(/|$)", "").replace("$", "").replace("\\", "")
        base, points, layers, detail = parse(name)
        rows.append((path, base, points, layers, detail, None, "> %s s (stopped)" % limit))
        continue
    data = json.load(open(path))
    chosen = None
    for b in data["benchmarks"]:
        if b.get("error_occurred"):
            chosen = (b, "error: " + b.get("error_message", ""))
            break
        if b.get("aggregate_name") == "median" or (chosen is None and b.get("run_type") == "iteration"):
            chosen = (b, "")
    if chosen is None:
        continue
    b, note = chosen
    base, points, layers, detail = parse(b["run_name"])
    ms = None if note else b["real_time"] * scale[b["time_unit"]]
    if not note and b.get("aggregate_name") == "median":
        note = "median of %d" % b.get("repetitions", 0)
    elif not note:
        note = "1 run"
    if b.get("label"):
        note += "; " + b["label"]
    rows.append((path, base, points, layers, detail, ms, note))
    times[(base, points, layers, detail)] = ms

titles = {
    "BuildSurveyedSection": "geometry build",
    "CircleEntryExitOnGround": "trial circle's entry and exit on the ground line",
    "Open": "open",
    "Calculate": "Calculate (trial circle, all methods)",
    "DefaultSearch": "F5, default grid search",
    "EditPointInTable": "point edited in the table",
    "DragMove": "drag move (one mouse move)",
    "DragPoint": "whole drag (press, move, drop)",
    "ZoomStep": "zoom step",
    "Save": "save",
    "OpenTypical": "open, typical project",
    "SaveTypical": "save, typical project",
    "BatchTypical": "batch of the typical project (Run, 5 cases)",
    "TypicalCasesOneByOne": "its cases run one by one (sum)",
    "TypicalSearchesDirect": "its cases' searches called directly (sum)",
}


def show(ms):
    if ms is None:
        return ""
    return "%.3f" % ms if ms < 1 else ("%.1f" % ms if ms < 100 else "%.0f" % ms)


print("Load before: %s" % load_before.strip())
print("Load after:  %s" % load_after.strip())
print()
print("| benchmark | points | layers | water | time (ms) | note |")
print("|---|---:|---:|---|---:|---|")
for _, base, points, layers, detail, ms, note in rows:
    water = detail or ("water table" if layers else "")
    if base.endswith("Typical") or base.startswith("Typical"):
        points, layers, water = "300", "2", "table, ru, dry"
    print("| %s | %s | %s | %s | %s | %s |" % (titles.get(base, base), points, layers, water, show(ms), note))
print()
for layers in ("2", "5"):
    small = times.get(("BuildSurveyedSection", "1000", layers, "water table"))
    large = times.get(("BuildSurveyedSection", "20000", layers, "water table"))
    if small and large:
        print("Geometry build with the water table, %s layers: grows as n^%.2f from 1,000 to 20,000 points." %
              (layers, math.log(large / small) / math.log(20)))
batch = times.get(("BatchTypical", "", "", ""))
direct = times.get(("TypicalSearchesDirect", "", "", ""))
alone = times.get(("TypicalCasesOneByOne", "", "", ""))
if batch and direct:
    print("Batch / the sum of its searches: %.2f" % (batch / direct))
if batch and alone:
    print("Batch / its cases run one by one: %.2f" % (batch / alone))

# The aims, on the sections with the water table: each line says whether the numbers above meet it.
print()
print("| aim | met |")
print("|---|---|")


def aim(text, values, ok):
    met = "not measured" if any(v is None for v in values) else ("yes" if ok(*values) else "no")
    print("| %s | %s |" % (text, met))


for layers in ("2", "5"):
    small = times.get(("BuildSurveyedSection", "1000", layers, "water table"))
    large = times.get(("BuildSurveyedSection", "20000", layers, "water table"))
    aim("geometry build at 20,000 points, %s layers, under 100 ms and at most n^1.2 from 1,000" % layers,
        [small, large], lambda a, b: b < 100 and math.log(b / a) / math.log(20) <= 1.2)
    for base, limit_ms in (("Open", 1000), ("Calculate", 1000)):
        for points in ("1000", "5000", "20000"):
            aim("%s at %s points, %s layers, under %d ms" % (titles[base], points, layers, limit_ms),
                [times.get((base, points, layers, ""))], lambda t, l=limit_ms: t < l)
    for base in ("EditPointInTable", "ZoomStep", "DragMove"):
        for points, limit_ms in (("5000", 50), ("20000", 300)):
            aim("%s at %s points, %s layers, under %d ms" % (titles[base], points, layers, limit_ms),
                [times.get((base, points, layers, ""))], lambda t, l=limit_ms: t < l)
aim("the batch within 1.3x the sum of its searches", [batch, direct], lambda b, d: b <= 1.3 * d)
EOF
