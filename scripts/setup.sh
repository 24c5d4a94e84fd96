#!/usr/bin/env bash
# Installs what is missing (Debian 12), builds, and then either runs the programs or the tests.
#   scripts/setup.sh run [file]                   build Quillon optimised, start it on a movie or projector
#                                                 (a sample projector without one; under xvfb-run
#                                                 when there is no display)
#   scripts/setup.sh tarnil [projector [movie]]   build tarnil optimised, restore a projector's movie
#   scripts/setup.sh test                         build with the sanitizers, run every test
# run and tarnil build only the program they start (the player Quillon plays with is built into it);
# test builds everything.
set -euo pipefail

top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$top"

packages=(cmake make g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
          libdeflate-dev libpugixml-dev libcrypt-dev qt6-base-dev qt6-webengine-dev xvfb xauth)
# The build fetches the movie player with npm; a Node.js already on the machine is used as it is.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm ca-certificates)

install_missing() {
  local missing=()
  for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=()
  [ "$(id -u)" -ne 0 ] && sudo=(sudo)
  "${sudo[@]}" apt-get update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

# A sample projector: a small program as the player part, a one-frame movie (550 x 400 pixels on
# red), the trailer.
sample="$top/build/release/sample"
make_sample() {
  mkdir -p "$sample"
  printf '\x46\x57\x53\x08\x1e\x00\x00\x00\x78\x00\x05\x5f\x00\x00\x0f\xa0\x00\x00\x18\x01\x00\x43\x02\xff\x00\x00\x40\x00\x00\x00' > "$sample/movie.swf"
  { cat /bin/true; cat "$sample/movie.swf"; printf '\x56\x34\x12\xfa\x1e\x00\x00\x00'; } > "$sample/projector.exe"
}

case "${1:-}" in
  run)
    install_missing
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs" --target quillon
    file=${2:-}
    if [ -z "$file" ]; then
      make_sample
      file="$sample/projector.exe"
    fi
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
      exec "$top/build/release/app/quillon" "$file"
    fi
    echo "No display: Quillon runs on a virtual one (xvfb-run) until it is ended with Ctrl+C."
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$top/build/release/app/quillon" "$file"
    ;;
  tarnil)
    install_missing
    cmake --preset release >/dev/null
    cmake --build --preset release -j "$jobs" --target tarnil
    projector=${2:-}
    movie=${3:-}
    if [ -z "$projector" ]; then
      make_sample
      projector="$sample/projector.exe"
      movie="$sample/restored.swf"
    fi
    [ -n "$movie" ] || movie="${projector%.*}.swf"
    "$top/build/release/cli/tarnil" "$projector" "$movie"
    ;;
  test)
    install_missing
    cmake --preset sanitize >/dev/null
    cmake --build --preset sanitize -j "$jobs"
    ctest --preset sanitize -j "$jobs"
    ;;
  *)
    echo "usage: scripts/setup.sh run [file] | tarnil [projector [movie]] | test" >&2
    exit 2
    ;;
esac
