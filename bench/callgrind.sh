#!/usr/bin/env bash
# Instructions per sample of each engine scenario, counted by callgrind:
# unlike nanoseconds they do not move with the load of a shared machine, so a
# regression shows. Callgrind runs no AVX-512, so the paths counted are the
# baseline and AVX2 + FMA. With the editor bench built, also the instructions
# of one editor frame (paint and timer).
#
#   bench/callgrind.sh [BUILD_DIR]     (default: build, else build-engine)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-}"
if [ -z "$build" ]; then
    build="$root/build"
    [ -x "$build/bench/engine_bench" ] || build="$root/build-engine"
fi
bench="$build/bench/engine_bench"
ui="$build/bench/ui_bench"
[ -x "$bench" ] || { echo "no $bench: build first" >&2; exit 1; }
out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

# Instructions counted between the program's start and stop requests.
count() {
    local file="$out/callgrind.out"
    valgrind --tool=callgrind --instr-atstart=no --callgrind-out-file="$file" "$@" > "$out/log" 2> "$out/err" \
        || { cat "$out/err" >&2; exit 1; }
    local ir units
    ir="$(awk '/^totals:/ { print $2; exit }' "$file")"
    units="$(awk '/^(samples|frames) / { print $2; exit }' "$out/log")"
    echo "$ir $units"
}

echo "Instructions per sample (callgrind), $(date +%Y-%m-%d)"
printf "%-12s %14s %14s\n" scenario baseline "avx2"
for scenario in reference heaviest preset0 ringout; do
    line="$(printf "%-12s" "$scenario")"
    for path in baseline avx2; do
        read -r ir samples <<< "$(count "$bench" --callgrind "$scenario" "$path")"
        line+="$(printf " %14.0f" "$(echo "$ir / $samples" | bc -l)")"
    done
    echo "$line"
done
if [ -x "$ui" ]; then
    for scale in 1 2; do
        read -r ir frames <<< "$(count "$ui" --callgrind --scale "$scale")"
        printf "editor frame at %s00 %% (paint + timer tick): %.0f instructions\n" "$scale" "$(echo "$ir / $frames" | bc -l)"
    done
fi
