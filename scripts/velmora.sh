#!/usr/bin/env bash
# Sets up a Debian machine for Velmora and builds it, then stops (build),
# starts the program (run), runs every test (test) or runs the benchmarks
# (bench). build needs no display, for servers, containers and packaging.
#   scripts/velmora.sh build | run | test | bench
# Works as root and as a user with sudo; installs only what is missing.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev libgl-dev libqt6opengl6-dev qt6-charts-dev qt6-svg-dev
  libpappsomspp-dev libisospec++-dev libmsnumpress-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev
  fonts-noto-cjk fonts-noto-core
  clang libclang-rt-dev
  librsvg2-bin
)

# The peers the benchmarks and quality tools run beside Velmora's own.
bench_packages=(topp)

install_missing() {  # install_missing [more packages...]
  local missing=()
  for p in "${packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}"
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

build() {  # build <preset> [cmake options...]: the presets of CMakePresets.json
  local preset=$1
  shift
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
}

case "${1:-}" in
  build)
    install_missing
    build release
    echo "Built: $top/out/release/bin/velmora and $top/out/release/bin/velmora-cli"
    ;;
  run)
    install_missing
    build release
    exec "$top/out/release/bin/velmora"
    ;;
  test)
    install_missing
    build debug
    ctest --preset debug -j "$jobs"
    ;;
  bench)
    install_missing "${bench_packages[@]}"
    build release -DVELMORA_BUILD_BENCHMARKS=ON
    "$top/out/release/bin/table_search_bench"
    "$top/out/release/bin/formula_bench"
    "$top/out/release/bin/spectra_bench"
    "$top/out/release/bin/explain_bench"
    "$top/out/release/bin/features_bench"
    "$top/out/release/bin/groups_bench"
    ;;
  *)
    echo "usage: $0 build|run|test|bench" >&2
    exit 2
    ;;
esac
