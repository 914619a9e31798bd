#!/usr/bin/env bash
# The Windows build's tests: cross-builds kqm.exe and kqm-run.exe, then under wine
# (on a virtual X server) checks that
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
# Ends with "N passed, M failed"; the exit status is non-zero on any failure.
#
# Folders: build-win (the cross build), build-windows-tests (wine prefix, helper,
# scratch runs); the Linux programs come from build (KQM_LINUX_BUILD to change it).
set -u
cd "$(dirname "$0")/.."
root=$PWD
win_build=$root/build-win
work=$root/build-windows-tests
linux_build=${KQM_LINUX_BUILD:-$root/build}
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

passed=0
failed=0
pass() { passed=$((passed + 1)); echo "PASS $1"; }
fail() { failed=$((failed + 1)); echo "FAIL $1${2:+: $2}"; }
finish() {
    echo "$passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    exit
}

bash scripts/deps.sh || { fail "installing packages"; finish; }

echo "== cross build"
if [ ! -f "$win_build/CMakeCache.txt" ]; then
    cmake -S . -B "$win_build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
        -DCMAKE_BUILD_TYPE=Release -DKQM_TESTS=OFF -DKQM_BENCH=OFF >/dev/null
fi
mkdir -p "$work"
if ! cmake --build "$win_build" -j "$jobs" --target kqm kqm-run >"$work/build.log" 2>&1; then
    tail -30 "$work/build.log"
    fail "cross build"
    finish
fi
for exe in kqm.exe kqm-run.exe; do
    # Nothing but system DLLs: the programs must run where nothing was installed.
    dlls=$(x86_64-w64-mingw32-objdump -p "$win_build/$exe" | sed -n 's/^\s*DLL Name: //p' |
           grep -viE '^(kernel32|user32|gdi32|msvcrt|advapi32|shell32|ws2_32)\.dll$' | tr '\n' ' ')
    if [ -z "$dlls" ]; then pass "$exe links statically"; else fail "$exe needs $dlls"; fi
done
x86_64-w64-mingw32-g++ -O1 -static tests/windows/boxtext.cpp -o "$work/boxtext.exe" ||
    fail "building the message box reader"
x86_64-w64-mingw32-g++ -O1 -static tests/windows/screencheck.cpp -o "$work/screencheck.exe" \
    -lgdi32 || fail "building the window reader"

echo "== Linux build for comparison (up to date after scripts/test.sh's own build)"
if [ ! -f "$linux_build/CMakeCache.txt" ]; then
    cmake -S . -B "$linux_build" -DCMAKE_BUILD_TYPE=Release -DKQM_BENCH=OFF >/dev/null
fi
cmake --build "$linux_build" -j "$jobs" --target kqm-run >"$work/linux-build.log" 2>&1 ||
    { tail -30 "$work/linux-build.log"; fail "Linux build"; finish; }
linux_run=$linux_build/kqm-run

wine=${WINE:-$(command -v wine64 || command -v wine || echo /usr/lib/wine/wine64)}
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
[ -s "$work/display" ] || { fail "starting Xvfb"; finish; }

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "== preparing the wine prefix (once)"
    "$wine" wineboot -i >/dev/null 2>&1
fi
"$wineserver" -p 2>/dev/null    # one server for the whole run: each start is then quick

scratch=$work/runs
rm -rf "$scratch"
mkdir -p "$scratch"

# Compares the files two runs left in their folders; compiled files are gzip
# streams whose header may differ, so they are compared unpacked.
same_files() {   # linux folder, windows folder; prints what differs
    local a=$1 b=$2 f
    local la lb
    la=$(cd "$a" && find . -type f | sort)
    lb=$(cd "$b" && find . -type f | sort)
    if [ "$la" != "$lb" ]; then
        echo "files differ: $(diff <(echo "$la") <(echo "$lb") | grep '^[<>]' | tr '\n' ' ')"
        return 1
    fi
    while read -r f; do
        [ -n "$f" ] || continue
        cmp -s "$a/$f" "$b/$f" && continue
        if cmp -s <(gzip -dc "$a/$f" 2>/dev/null) <(gzip -dc "$b/$f" 2>/dev/null) &&
           gzip -t "$a/$f" 2>/dev/null; then
            continue
        fi
        echo "$f differs"
        return 1
    done <<<"$la"
}

# Runs kqm-run and kqm-run.exe on copies of a folder with the same arguments and
# keys; they must print the same lines, end the same way and write the same files.
# Windows ends its lines with CR LF, which is taken as the same line end.
run_pair() {   # label, data folder, keys file, arguments...
    local label=$1 data=$2 keys=$3
    shift 3
    local d=$scratch/$label lrc wrc why
    mkdir -p "$d/linux" "$d/windows"
    [ -n "$data" ] && cp -r "$data/." "$d/linux/" && cp -r "$data/." "$d/windows/"
    (cd "$d/linux" && timeout 60 "$linux_run" "$@" <"$keys" >"$d/linux.out" 2>/dev/null)
    lrc=$?
    (cd "$d/windows" && timeout 60 "$wine" "$win_build/kqm-run.exe" "$@" <"$keys" \
        >"$d/windows.raw" 2>/dev/null)
    wrc=$?
    if [ "$lrc" != "$wrc" ]; then
        # Wine itself now and then fails to start a program on a busy machine: the
        # case is run once more from fresh copies before it counts as a difference.
        rm -rf "$d/windows" && mkdir -p "$d/windows"
        [ -n "$data" ] && cp -r "$data/." "$d/windows/"
        (cd "$d/windows" && timeout 60 "$wine" "$win_build/kqm-run.exe" "$@" <"$keys" \
            >"$d/windows.raw" 2>/dev/null)
        wrc=$?
    fi
    sed 's/\r$//' "$d/windows.raw" >"$d/windows.out"
    if [ "$lrc" != "$wrc" ]; then
        fail "$label" "exit status $lrc on Linux, $wrc on Windows"
    elif ! cmp -s "$d/linux.out" "$d/windows.out"; then
        fail "$label" "output differs: diff $d/linux.out $d/windows.out"
    elif ! why=$(same_files "$d/linux" "$d/windows"); then
        fail "$label" "$why"
    else
        pass "$label"
    fi
}

echo "== kqm-run.exe against kqm-run"
shopt -s nullglob
# Every source compiled, every key script played: the fixtures, and the example
# adventures (a folder named after its source) with each key script of theirs.
for adv in tests/compiler/data/*.adv tests/play/data/*.adv; do
    name=$(basename "$adv" .adv)
    run_pair "compile-$(basename "$(dirname "$(dirname "$adv")")")-$name" "$(dirname "$adv")" \
        /dev/null -c "$name"
done
for keys in "$root"/tests/play/data/*.keys; do
    name=$(basename "$keys" .keys)
    [ -f "tests/play/data/$name.adv" ] || continue
    run_pair "play-$name" tests/play/data "$keys" "$name"
done
for dir in examples/*/; do
    name=$(basename "$dir")
    [ -f "$dir/$name.adv" ] || continue
    run_pair "compile-example-$name" "$dir" /dev/null -c "$name"
    for keys in "$root/$dir"*.keys; do
        run_pair "play-example-$name-$(basename "$keys" .keys)" "$dir" "$keys" "$name"
    done
done
empty=$scratch/empty-data
mkdir -p "$empty"
# No restore, a command, the history browsed back to it, then a correction, an
# accented letter (the line editor takes none) and Escape (ignored there).
printf 'nlook\n{Up}{Down}{Up}x{BS} {130}{Esc}{PrtSc}' >"$scratch/shot.keys"
run_pair startup-missing "$empty" /dev/null nosuch
run_pair startup-missing-compile "$empty" /dev/null -c nosuch
run_pair startup-missing-binary "$empty" /dev/null -b nosuch
run_pair startup-compile tests/windows/data /dev/null -c shot
run_pair startup-version "$empty" /dev/null --version
run_pair startup-help "$empty" /dev/null -h
run_pair screenshot-headless tests/windows/data "$scratch/shot.keys" shot
# A screen with a picture: the picture decoder's pixels, not only its file names.
printf 'n{PrtSc}' >"$scratch/picture.keys"
run_pair screenshot-picture examples/demo "$scratch/picture.keys" demo
# Both builds read the same compiled files: play the one the Linux build wrote.
run_pair compiled-on-linux "$scratch/startup-compile/linux" "$scratch/shot.keys" -b shot
# Writing over a compiled file that is already there.
run_pair compile-again "$scratch/startup-compile/linux" /dev/null -c shot

echo "== the accent byte"
# The one byte of the accent conversion that the builds translate differently.
d=$scratch/accent
mkdir -p "$d/linux" "$d/windows"
cp tests/windows/data/accent.adv "$d/linux/" && cp tests/windows/data/accent.adv "$d/windows/"
(cd "$d/linux" && timeout 60 "$linux_run" -c accent >/dev/null 2>&1)
(cd "$d/windows" && timeout 60 "$wine" "$win_build/kqm-run.exe" -c accent >/dev/null 2>&1)
gzip -dc "$d/linux/accent.kqm" >"$d/linux.bin" 2>/dev/null
gzip -dc "$d/windows/accent.kqm" >"$d/windows.bin" 2>/dev/null
# cmp -l lists each differing byte as: position, Linux byte, Windows byte (octal).
differences=$(cmp -l "$d/linux.bin" "$d/windows.bin" 2>/dev/null | awk '{print $2, $3}' | tr '\n' ' ')
if [ ! -s "$d/linux.bin" ] || [ ! -s "$d/windows.bin" ]; then
    fail "accent byte" "no compiled file"
elif ! LC_ALL=C grep -qaF "Zq"$'\x15'"Zq"$'\x8a' "$d/linux.bin"; then
    fail "accent byte" "Linux does not give 0x15 (and 0x8A for the other accent)"
elif [ "$differences" != "25 365 " ]; then
    fail "accent byte" "differences (octal Linux, Windows): ${differences:-none}"
else
    pass "accent byte: 0x15 on Linux, 0xF5 on Windows, nothing else differs"
fi

# Starts kqm.exe in the background in a folder; its output goes to FOLDER/out.
kqm_pid=
start_kqm() {   # folder, arguments...
    local dir=$1
    shift
    (cd "$dir" && exec timeout 120 "$wine" "$win_build/kqm.exe" "$@" >out 2>/dev/null </dev/null) &
    kqm_pid=$!
}
kqm_status=
wait_kqm() {    # waits up to 20 s for kqm.exe to end; kqm_status: its exit status or "running"
    for _ in $(seq 200); do
        if ! kill -0 "$kqm_pid" 2>/dev/null; then
            wait "$kqm_pid"
            kqm_status=$?
            return
        fi
        sleep 0.1
    done
    kill "$kqm_pid" 2>/dev/null
    wait "$kqm_pid" 2>/dev/null
    kqm_status=running
}
find_window() { # exact name; prints the window id once it is shown, within 20 s
    local id
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        kill -0 "$kqm_pid" 2>/dev/null || return 1     # ended without showing it
        sleep 0.2
    done
    return 1
}
wait_file() {   # path, size: waits up to 10 s for the file to reach that size
    for _ in $(seq 100); do
        [ "$(stat -c %s "$1" 2>/dev/null)" = "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

echo "== the window"
d=$scratch/window
mkdir -p "$d"
cp tests/windows/data/shot.adv "$d/"
reference=$scratch/screenshot-headless/linux/scrshot.bmp
start_kqm "$d" shot
if ! id=$(find_window "Windows Screen Test"); then
    fail "window" "no window titled after the adventure"
    kill "$kqm_pid" 2>/dev/null
else
    pass "window titled after the adventure"
    size=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
    if [ "$size" = 800x600 ]; then pass "window client 800 x 600"; else fail "window size" "$size"; fi
    xdotool windowfocus --sync "$id" 2>/dev/null
    # The keys of shot.keys, typed.
    xdotool key n
    xdotool type look
    xdotool key Return Up Down Up x BackSpace space eacute Escape
    # Ctrl held across the press and release of Print Screen, as a player does it.
    xdotool keydown ctrl key Print keyup ctrl
    if ! wait_file "$d/scrshot.bmp" 481078; then
        fail "Ctrl+Print Screen" "no screenshot"
    elif cmp -s "$d/scrshot.bmp" "$reference"; then
        pass "typed keys and Ctrl+Print Screen: the screen as the Linux build shows it"
    else
        fail "Ctrl+Print Screen" "screenshot differs from $reference"
    fi
    # What the window shows is what the program captured.
    if why=$(cd "$d" && "$wine" "$work/screencheck.exe" "Windows Screen Test" scrshot.bmp 2>/dev/null |
             sed 's/\r$//') && [ "$why" = same ]; then
        pass "the window shows the screen pixel for pixel"
    else
        fail "the window shows" "$why"
    fi
    # The second screenshot replaces the first (a new file of the same name).
    first=$(stat -c %i "$d/scrshot.bmp" 2>/dev/null)
    xdotool key ctrl+shift+s
    for _ in $(seq 100); do
        [ "$(stat -c %i "$d/scrshot.bmp" 2>/dev/null)" != "$first" ] && break
        sleep 0.1
    done
    if [ "$(stat -c %i "$d/scrshot.bmp" 2>/dev/null)" = "$first" ]; then
        fail "Ctrl+Shift+S" "no new screenshot"
    elif ! wait_file "$d/scrshot.bmp" 481078 || ! cmp -s "$d/scrshot.bmp" "$reference" ||
         [ "$(ls "$d")" != "$(printf 'out\nscrshot.bmp\nshot.adv')" ]; then
        fail "Ctrl+Shift+S" "a different screenshot, or files left beside it: $(ls "$d" | tr '\n' ' ')"
    else
        pass "Ctrl+Shift+S takes the same screenshot over the first one"
    fi
    xdotool key alt+F4
    wait_kqm
    if [ "$kqm_status" = 0 ]; then
        pass "closing the window ends with status 0"
    else
        fail "closing the window" "status $kqm_status"
    fi
fi

echo "== the window with a picture"
# F12 switches the pictures off: the next place shows none, as on Linux.
printf 'n{F12}n\n{PrtSc}' >"$scratch/f12.keys"
run_pair screenshot-pictures-off examples/demo "$scratch/f12.keys" demo
reference=$scratch/screenshot-pictures-off/linux/scrshot.bmp
title=$(sed -n 's/^Title=//Ip' examples/demo/demo.adv | head -1 | tr -d '\r')
d=$scratch/window-demo
mkdir -p "$d"
cp -r examples/demo/. "$d/"
start_kqm "$d" demo
if ! id=$(find_window "$title"); then
    fail "demo window" "no window titled \"$title\""
    kill "$kqm_pid" 2>/dev/null
else
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key n F12
    xdotool type n
    xdotool key Return
    xdotool keydown ctrl key Print keyup ctrl
    if wait_file "$d/scrshot.bmp" 481078 && cmp -s "$d/scrshot.bmp" "$reference"; then
        pass "F12 in the window: the screen as the Linux build shows it"
    else
        fail "F12 in the window" "no screenshot, or not $reference"
    fi
    xdotool key alt+F4
    wait_kqm
fi
# Closing the window during the opening scene's timed pause ends the program too.
rm -rf "$d" && mkdir -p "$d" && cp -r examples/demo/. "$d/"
start_kqm "$d" demo
if id=$(find_window "$title"); then
    xdotool windowfocus --sync "$id" 2>/dev/null
    xdotool key alt+F4
    wait_kqm
    if [ "$kqm_status" = 0 ]; then
        pass "closing the window in a pause ends with status 0"
    else
        fail "closing the window in a pause" "status $kqm_status"
    fi
else
    fail "closing the window in a pause" "no window"
    kill "$kqm_pid" 2>/dev/null
fi

echo "== message boxes"
# Each start-up message in its box: caption, text, dismissed with Enter; then
# the program ends with status 0, having printed only what is given here.
box_case() {    # label, caption, text, printed text, folder, arguments...
    local label=$1 caption=$2 text=$3 printed=$4 dir=$5
    shift 5
    local shown= id out
    mkdir -p "$dir"
    start_kqm "$dir" "$@"
    id=$(find_window "$caption")
    [ -n "$id" ] && shown=$("$wine" "$work/boxtext.exe" "$caption" 10000 2>/dev/null | sed 's/\r$//')
    if [ -n "$id" ]; then
        [ "$(xdotool getwindowname "$id")" = "$caption" ] || id=
        xdotool windowfocus --sync "$id" 2>/dev/null
        xdotool key Return
    fi
    wait_kqm
    out=$(sed 's/\r$//' "$dir/out" 2>/dev/null)
    if [ -z "$id" ] || [ -z "$shown" ]; then
        fail "$label" "no box captioned \"$caption\""
    elif [ "$shown" != "$text" ]; then
        fail "$label" "box says \"$shown\""
    elif [ "$kqm_status" != 0 ]; then
        fail "$label" "status $kqm_status after the box"
    elif [ "$out" != "$printed" ]; then
        fail "$label" "printed \"$out\""
    else
        pass "$label"
    fi
}
box_case "box: neither file" Error "Cannot find file nosuch.adv nor file nosuch.kqm!" "" \
    "$scratch/box1" nosuch
box_case "box: no source to compile" Error "File nosuch.adv not found!" "" \
    "$scratch/box2" -c nosuch
box_case "box: no source to play" Error "File nosuch.adv not found!" "" \
    "$scratch/box3" -t nosuch
box_case "box: no compiled file" Error "File nosuch.kqm not found!" "" \
    "$scratch/box4" -b nosuch
mkdir -p "$scratch/box5" && cp tests/windows/data/shot.adv "$scratch/box5/"
box_case "box: conversion" K.Q.M. "Conversion complete" "" "$scratch/box5" -c shot
if [ -f "$scratch/box5/shot.kqm" ]; then pass "conversion wrote shot.kqm"; else fail "conversion wrote no shot.kqm"; fi
box_case "box: version" K.Q.M. "K.Q.M. 2.4.0" "K.Q.M. 2.4.0" "$scratch/box6" --version

# The help text is printed only: no box, and the program ends by itself.
d=$scratch/help
mkdir -p "$d"
start_kqm "$d" --help
wait_kqm
help_linux=$(cd "$d" && "$linux_run" --help)
if [ "$kqm_status" != 0 ]; then
    fail "help" "status $kqm_status (a box would keep it running)"
elif [ "$(sed 's/\r$//' "$d/out")" != "$help_linux" ] || [ -z "$help_linux" ]; then
    fail "help" "printed text differs from Linux"
else
    pass "help printed only"
fi

finish
