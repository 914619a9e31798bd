#!/usr/bin/env bash
# The Windows build's tests: cross-builds kqm.exe, kqm-run.exe and the tests'
# helpers, starts a virtual X server and a wine prefix, and runs the cross build's
# tests with ctest (tests/windows/CMakeLists.txt), under wine, which check that
#  - kqm-run.exe prints exactly what the Linux kqm-run prints and writes the same
#    files (compiled adventures compared unpacked, saved games, screenshots) for every
#    source of tests/compiler/data, every key script of tests/play/data and the
#    start-up messages;
#  - the one accent byte that differs between the builds is 0x15 on Linux, 0xF5 on
#    Windows, and nothing else differs;
#  - kqm.exe opens an 800 x 600 window titled after the adventure, its screenshot
#    keys write the start screen exactly as the Linux build does, and closing the
#    window ends it with status 0;
#  - its start-up messages appear in message boxes with their texts and captions.
# A failure names its test as ctest names every test; the exit status is non-zero
# on any failure.
#
# Folders: build-win (the cross build and its test runs), build-windows-tests (the
# wine prefix); the Linux programs come from build (KQM_LINUX_BUILD to change it).
set -u
cd "$(dirname "$0")/.."
root=$PWD
win_build=$root/build-win
work=$root/build-windows-tests
linux_build=${KQM_LINUX_BUILD:-$root/build}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

bash scripts/deps.sh || { echo "FAIL installing packages"; exit 1; }
mkdir -p "$work"

echo "== cross build"
cmake -S . -B "$win_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DKQM_TESTS=ON -DKQM_BENCH=OFF \
    -DKQM_LINUX_BUILD="$linux_build" >"$work/configure.log" 2>&1 ||
    { tail -30 "$work/configure.log"; echo "FAIL configuring the cross build"; exit 1; }
cmake --build "$win_build" -j "$jobs" >"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log"; echo "FAIL cross build"; exit 1; }

echo "== Linux build for comparison (up to date after scripts/test.sh's own build)"
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
    cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DKQM_BENCH=OFF >/dev/null
fi
cmake --build "$linux_build" -j "$jobs" --target kqm-run >"$work/linux-build.log" 2>&1 ||
    { tail -30 "$work/linux-build.log"; echo "FAIL Linux build"; exit 1; }

wine=$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$work/wineprefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

# One virtual X server for every wine program: wine wants a display even for the
# console programs, and the window tests need one.
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 50); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=:$(head -1 "$work/display")
cleanup() {
    "$wineserver" -k 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT
[ -s "$work/display" ] || { echo "FAIL starting Xvfb"; exit 1; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== preparing the wine prefix (once)"
    "$wine" wineboot -i >/dev/null 2>&1
fi
"$wineserver" -p 2>/dev/null    # one server for the whole run: each start is then quick

echo "== the tests"
(cd "$win_build" && ctest -j "$jobs" --output-on-failure)
