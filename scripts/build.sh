#!/usr/bin/env bash
# Configures and builds everything into build/ (Release). Extra arguments go to cmake's configure step.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
cd "$root"
# Paths relative to the checkout let ccache share results between clones.
export CCACHE_BASEDIR="$root"
# Builds with debug info would otherwise hash the checkout's folder and miss.
export CCACHE_NOHASHDIR=1
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j"$jobs"
