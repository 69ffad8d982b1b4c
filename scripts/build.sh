#!/usr/bin/env bash
# Configures and builds everything into build/ (Release). Extra arguments go to cmake's configure step.
set -euo pipefail
source "$(dirname "$0")/build-env.sh"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j"$jobs"
