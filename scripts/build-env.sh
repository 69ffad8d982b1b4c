# Sourced by the build scripts: the checkout's root as the working folder,
# ccache settings that share results between clones, and the job count.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$root"
# Paths relative to the checkout let ccache share results between clones.
export CCACHE_BASEDIR="$root"
# Builds with debug info would otherwise hash the checkout's folder and miss.
export CCACHE_NOHASHDIR=1
jobs="$(nproc 2>/dev/null || echo 2)"
