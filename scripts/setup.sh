#!/usr/bin/env bash
# Installs what is missing (Debian 12 or 13), builds, and then either runs the programs or the tests.
#   scripts/setup.sh run [file]                   build Quillon optimised, start it on a movie or projector
#                                                 (a sample projector without one; under xvfb-run
#                                                 when there is no display)
#   scripts/setup.sh tarnil [projector [movie]]   build tarnil optimised, restore a projector's movie
#   scripts/setup.sh programs                     build both programs optimised, start neither
#   scripts/setup.sh test                         build with the sanitizers, run every test
#   scripts/setup.sh fuzz [seconds]               build the fuzz targets with clang (build/fuzz), run
#                                                 each for the seconds (60 without; 0: each seed
#                                                 once), findings in build/fuzz/findings
# run and tarnil build only the program they start (the player Quillon plays with is built into it);
# test builds everything.
# Warnings: the optimised programs are built with every warning shown and none made an error, unless
# QUILLON_WERROR=ON (what CI sets); the test and fuzz builds are the developers' checks and make
# every warning an error.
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
  # Another install on the machine (an update running, a second build) is waited for, not failed on.
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 update -q
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -q \
    --no-install-recommends "${missing[@]}"
}

jobs=$(nproc 2>/dev/null || echo 2)

# The optimised build of the programs a user runs: warnings are errors only when asked for, so a
# compiler newer than the project's, with warnings of its own, still builds the program.
configure_release() {
  cmake --preset release -DQUILLON_WERROR="${QUILLON_WERROR:-OFF}" >/dev/null
}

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
    configure_release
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
    configure_release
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
  programs)
    install_missing
    configure_release
    cmake --build --preset release -j "$jobs" --target quillon tarnil
    ;;
  test)
    install_missing
    cmake --preset sanitize >/dev/null
    cmake --build --preset sanitize -j "$jobs"
    ctest --preset sanitize -j "$jobs"
    ;;
  fuzz)
    seconds=${2:-60}
    case "$seconds" in ''|*[!0-9]*) echo "fuzz: seconds must be a number" >&2; exit 2 ;; esac
    packages=(cmake make clang pkg-config libgtest-dev libgmock-dev zlib1g-dev libdeflate-dev libpugixml-dev
              libcrypt-dev)
    install_missing
    # The sanitizers' and libFuzzer's runtime is packaged by the clang version the release has
    # (14 on Debian 12, 19 on Debian 13).
    clang_major=$(clang --version | sed -n 's/.*clang version \([0-9][0-9]*\).*/\1/p' | head -n 1)
    [ -n "$clang_major" ] || { echo "fuzz: cannot tell clang's version" >&2; exit 1; }
    packages=("libclang-rt-$clang_major-dev")
    install_missing
    fuzz="$top/build/fuzz"
    cmake -S . -B "$fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DQUILLON_SANITIZE=ON -DQUILLON_FUZZ=ON -DQUILLON_WERROR=ON -DQUILLON_BUILD_APP=OFF -DQUILLON_BUILD_BENCH=OFF >/dev/null
    cmake --build "$fuzz" -j "$jobs" --target swf_fuzz swf_xml_fuzz swf_tag_fuzz files_fuzz swf_reserved_fuzz swfcheck
    seeds="$top/tests/fuzz"
    # The sample movies where the tests find them: QUILLON_CORPUS_DIR, else beside the repository.
    samples="${QUILLON_CORPUS_DIR:-$top/../shared/corpus}"
    mkdir -p "$fuzz/corpus/movie" "$fuzz/corpus/xml" "$fuzz/corpus/tag" "$fuzz/corpus/files" \
      "$fuzz/corpus/reserved" "$fuzz/findings"
    movieSeeds=("$seeds/seeds" "$seeds/crashes")
    tagSeeds=("$seeds/tag-seeds")
    # The sample movies, where they are, seed the movie target and, as their tags, the tag target.
    if [ -d "$samples" ]; then
      mapfile -t sampleMovies < <(find "$samples" -name '*.swf' -type f)
      mkdir -p "$fuzz/sample-tag-seeds"
      [ ${#sampleMovies[@]} -eq 0 ] ||
        "$fuzz/tests/swfcheck/swfcheck" --tag-seeds="$fuzz/sample-tag-seeds" "${sampleMovies[@]}" >/dev/null
      movieSeeds+=("$samples")
      tagSeeds+=("$fuzz/sample-tag-seeds")
    fi
    failed=()
    run_fuzzer() {
      local name=$1 corpus=$2 folder
      shift 2
      # libFuzzer refuses a seed folder that does not exist (a crash folder with nothing in it yet).
      local found=()
      for folder in "$@"; do [ -d "$folder" ] && found+=("$folder"); done
      echo "== $name for $seconds seconds"
      # 0 seconds: each input of the seed folders once, nothing new (what CI runs).
      local limit=(-max_total_time="$seconds")
      [ "$seconds" -eq 0 ] && limit=(-runs=0)
      "$fuzz/tests/fuzz/$name" "${limit[@]}" -max_len=65536 -rss_limit_mb=2048 -timeout=30 \
        -print_final_stats=1 -artifact_prefix="$fuzz/findings/$name-" "$corpus" "${found[@]}" || failed+=("$name")
    }
    run_fuzzer swf_fuzz "$fuzz/corpus/movie" "${movieSeeds[@]}"
    run_fuzzer swf_xml_fuzz "$fuzz/corpus/xml" "$seeds/xml-seeds" "$seeds/xml-crashes"
    run_fuzzer swf_tag_fuzz "$fuzz/corpus/tag" "${tagSeeds[@]}" "$seeds/tag-crashes"
    run_fuzzer files_fuzz "$fuzz/corpus/files" "$seeds/files-seeds" "$seeds/files-crashes"
    run_fuzzer swf_reserved_fuzz "$fuzz/corpus/reserved" "$seeds/reserved-seeds" "$seeds/reserved-crashes"
    if [ ${#failed[@]} -ne 0 ]; then
      echo "Findings of ${failed[*]} are in $fuzz/findings" >&2
      exit 1
    fi
    ;;
  *)
    echo "usage: scripts/setup.sh run [file] | tarnil [projector [movie]] | programs | test | fuzz [seconds]" >&2
    exit 2
    ;;
esac
