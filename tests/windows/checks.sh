#!/usr/bin/env bash
# One check of the Windows build, as ctest runs it in the cross build (see
# CMakeLists.txt here): the Windows programs run under the cross build's emulator
# (wine), the Linux kqm-run is the reference.  The virtual X server and the wine
# prefix come from the environment (scripts/test-windows.sh prepares them).
#
#   checks.sh SETTINGS CHECK ARGUMENTS...
#
# SETTINGS is the file of paths the build wrote; "-" stands for no folder, file
# or text where a check takes one.  Prints "PASS what" or
# "FAIL what: why" per check made; the exit status is non-zero on any failure.
set -u
. "$1"
check=$2
shift 2
cd "$source_dir"

failed=0
pass() { echo "PASS $1"; }
fail() { failed=1; echo "FAIL $1${2:+: $2}"; }
finish() { exit "$failed"; }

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
run_pair() {   # label, data folder (may be empty), keys file, arguments...
    local label=$1 data=$2 keys=$3
    shift 3
    [ "$data" = - ] && data=
    local d=$scratch/$label lrc wrc why
    rm -rf "$d"
    mkdir -p "$d/linux" "$d/windows"
    [ -n "$data" ] && cp -r "$data/." "$d/linux/" && cp -r "$data/." "$d/windows/"
    (cd "$d/linux" && timeout 60 "$linux_run" "$@" <"$keys" >"$d/linux.out" 2>/dev/null)
    lrc=$?
    (cd "$d/windows" && timeout 60 "$wine" "$win_run" "$@" <"$keys" >"$d/windows.raw" 2>/dev/null)
    wrc=$?
    if [ "$lrc" != "$wrc" ]; then
        # Wine itself now and then fails to start a program on a busy machine: the
        # case is run once more from fresh copies before it counts as a difference.
        rm -rf "$d/windows" && mkdir -p "$d/windows"
        [ -n "$data" ] && cp -r "$data/." "$d/windows/"
        (cd "$d/windows" && timeout 60 "$wine" "$win_run" "$@" <"$keys" >"$d/windows.raw" 2>/dev/null)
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

# Starts kqm.exe in the background in a folder; its output goes to FOLDER/out.
kqm_pid=
start_kqm() {   # folder, arguments...
    local dir=$1
    shift
    (cd "$dir" && exec timeout 120 "$wine" "$win_kqm" "$@" >out 2>/dev/null </dev/null) &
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

case $check in
static)         # program: nothing but system DLLs, so it runs where nothing was installed
    dlls=$(x86_64-w64-mingw32-objdump -p "$1" | sed -n 's/^\s*DLL Name: //p' |
           grep -viE '^(kernel32|user32|gdi32|msvcrt|advapi32|shell32|ws2_32)\.dll$' | tr '\n' ' ')
    name=$(basename "$1")
    if [ -z "$dlls" ]; then pass "$name links statically"; else fail "$name needs $dlls"; fi
    ;;

pair)           # label, data folder, keys file, arguments...
    run_pair "$@"
    ;;

accent)         # the one byte of the accent conversion that the builds translate differently
    d=$scratch/accent
    rm -rf "$d"
    mkdir -p "$d/linux" "$d/windows"
    cp tests/windows/data/accent.adv "$d/linux/" && cp tests/windows/data/accent.adv "$d/windows/"
    (cd "$d/linux" && timeout 60 "$linux_run" -c accent >/dev/null 2>&1)
    (cd "$d/windows" && timeout 60 "$wine" "$win_run" -c accent >/dev/null 2>&1)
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
    ;;

window)         # the window, its keys, screenshots and closing
    d=$scratch/window
    rm -rf "$d"
    mkdir -p "$d"
    cp tests/windows/data/shot.adv "$d/"
    reference=$scratch/screenshot-headless/linux/scrshot.bmp
    start_kqm "$d" shot
    if ! id=$(find_window "Windows Screen Test"); then
        fail "window" "no window titled after the adventure"
        kill "$kqm_pid" 2>/dev/null
        finish
    fi
    pass "window titled after the adventure"
    size=$(xdotool getwindowgeometry "$id" | sed -n 's/.*Geometry: //p')
    if [ "$size" = 800x600 ]; then pass "window client 800 x 600"; else fail "window size" "$size"; fi
    xdotool windowfocus --sync "$id" 2>/dev/null
    # The keys of keys/shot.keys, typed.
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
    if why=$(cd "$d" && "$wine" "$screencheck" "Windows Screen Test" scrshot.bmp 2>/dev/null |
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
    ;;

window-f12)     # F12 in the window switches the pictures off, as on Linux
    reference=$scratch/screenshot-pictures-off/linux/scrshot.bmp
    title=$(sed -n 's/^Title=//Ip' examples/demo/demo.adv | head -1 | tr -d '\r')
    d=$scratch/window-demo
    rm -rf "$d" && mkdir -p "$d" && cp -r examples/demo/. "$d/"
    start_kqm "$d" demo
    if ! id=$(find_window "$title"); then
        fail "demo window" "no window titled \"$title\""
        kill "$kqm_pid" 2>/dev/null
        finish
    fi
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
    ;;

window-pause)   # closing the window during the opening scene's timed pause ends the program
    title=$(sed -n 's/^Title=//Ip' examples/demo/demo.adv | head -1 | tr -d '\r')
    d=$scratch/window-pause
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
    ;;

box)            # label, caption, text, printed text, source to copy, arguments...
    # The start-up message in its box: caption, text, dismissed with Enter; then
    # the program ends with status 0, having printed only what is given here.
    label=$1 caption=$2 text=$3 printed=$4 source=$5
    shift 5
    [ "$printed" = - ] && printed=
    [ "$source" = - ] && source=
    dir=$scratch/box-${label//[^a-z]/-}
    rm -rf "$dir" && mkdir -p "$dir"
    [ -n "$source" ] && cp "$source" "$dir/"
    shown=
    start_kqm "$dir" "$@"
    id=$(find_window "$caption")
    [ -n "$id" ] && shown=$("$wine" "$boxtext" "$caption" 10000 2>/dev/null | sed 's/\r$//')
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
    if [ "$label" = "box: conversion" ]; then
        if [ -f "$dir/shot.kqm" ]; then pass "conversion wrote shot.kqm"; else fail "conversion wrote no shot.kqm"; fi
    fi
    ;;

help)           # the help text is printed only: no box, and the program ends by itself
    d=$scratch/help
    rm -rf "$d" && mkdir -p "$d"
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
    ;;

*)
    fail "$check" "no such check"
    ;;
esac
finish
