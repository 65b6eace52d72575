#!/usr/bin/env bash
# Installs what is missing, builds, then starts the app ("run") or runs every test ("test").
set -euo pipefail

mode="${1:-}"
case "$mode" in
    run|test) ;;
    *) echo "usage: tools/setup.sh run|test" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build"
jobs="$(nproc)"

packages=(build-essential cmake pkg-config ccache juce-modules-source libjack-jackd2-dev
          libflac-dev libvorbis-dev libogg-dev libgtest-dev libbenchmark-dev
          xvfb xauth sox jackd2 sndfile-programs sndfile-tools python3
          clang libclang-rt-14-dev xdg-utils xdotool imagemagick)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

export CCACHE_BASEDIR="$root"
export CCACHE_NOHASHDIR=1

cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release > /dev/null
cmake --build "$build" --parallel "$jobs"

if [ "$mode" = run ]; then
    app="$build/Quentarix_artefacts/Release/Standalone/QUENTARIX-7730H"
    if [ -z "${DISPLAY:-}" ]; then
        echo "No display is set: starting the app on a virtual display (xvfb-run)."
        exec xvfb-run -a -s "-screen 0 1920x1080x24" "$app"
    fi
    exec "$app"
fi

# The unit tests once more with AddressSanitizer and UBSan, and the fuzz targets (clang, libFuzzer);
# both instrument the program's own code, and their runs join the suite below.
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Release -DQTX_SANITIZERS=address,undefined \
      -DQTX_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$root/build-asan" --parallel "$jobs" --target qtx_tests
CC=clang CXX=clang++ cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=Release -DQTX_FUZZ=ON \
      -DQTX_SANITIZERS=address,undefined -DBUILD_TESTING=OFF -DQTX_BUILD_BENCHMARKS=OFF > /dev/null
cmake --build "$root/build-fuzz" --parallel "$jobs" --target FuzzState FuzzPresetFile FuzzImpulseFile

cmake -S "$root" -B "$build" -DQTX_SANITIZED_TESTS="$root/build-asan/tests/qtx_tests" \
      -DQTX_FUZZ_BUILD_DIR="$root/build-fuzz" > /dev/null
cd "$build"
# -noreset: without it the server resets whenever its last client leaves, and a test process
# that connects during the reset loses its connection.
xvfb-run -a -s "-noreset -screen 0 1920x1080x24" ctest --output-on-failure --parallel "$jobs"
