#!/usr/bin/env bash
# Installs what the build needs (only what is missing), configures and builds.
#   scripts/setup.sh run        build, lay the demo out in build/demo-home, open the window on it
#   scripts/setup.sh test       build, then run every test
#   scripts/setup.sh sanitize   build under ASan+UBSan in build-asan, then run every test
#   scripts/setup.sh fuzz       build the fuzz targets under ASan+UBSan in build-fuzz, run each
#   scripts/setup.sh build      build only
set -euo pipefail
cd "$(dirname "$0")/.."

mode=${1:-build}

packages=(build-essential cmake pkg-config git qt6-base-dev libsqlite3-dev sqlite3 libxml2-dev
          libcurl4-openssl-dev libgtest-dev libcpp-httplib-dev python3)
if [ "$mode" = sanitize ] || [ "$mode" = fuzz ]; then
  packages+=(clang libclang-rt-dev)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}"
fi

jobs=$(nproc)

configure_and_build() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
}

case "$mode" in
  build)
    configure_and_build build
    ;;
  run)
    configure_and_build build
    # The demo, laid out afresh under a scratch home inside the build tree:
    # the window's defaults then point at it, never at the user's own home.
    demo="$PWD/build/demo-home"
    drevik="$demo/projects/drevik"
    rm -rf "$demo"
    mkdir -p "$drevik/data"
    cp -R tests/data/corpus/spool "$drevik/data/spool"
    sqlite3 "$drevik/drevikline.db" < schema/spool.sql
    sqlite3 "$drevik/drevikline.db" < tests/data/corpus/demo.sql
    cp tests/data/corpus/MotrelParams.xml "$drevik/MotrelParams.xml"
    echo "Demo data in $drevik"
    HOME="$demo" exec build/spoolscan
    ;;
  test)
    configure_and_build build
    ctest --test-dir build --output-on-failure -j "$jobs"
    ;;
  sanitize)
    configure_and_build build-asan -DSPOOLSCAN_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++
    ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
      ctest --test-dir build-asan --output-on-failure -j "$jobs"
    ;;
  fuzz)
    cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSPOOLSCAN_FUZZ=ON \
      -DSPOOLSCAN_SANITIZE=ON -DCMAKE_CXX_COMPILER=clang++ >/dev/null
    cmake --build build-fuzz -j "$jobs" --target fuzz_parse fuzz_params
    fuzz/run.sh build-fuzz
    ;;
  *)
    echo "usage: $0 build|run|test|sanitize|fuzz" >&2
    exit 2
    ;;
esac
