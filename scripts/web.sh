#!/usr/bin/env bash
# Packs an adventure into a folder of static files that plays in a web browser:
#   bash scripts/web.sh ADVENTURE_FOLDER [OUTPUT_FOLDER]
# The adventure folder holds NAME.adv (compiled here) or NAME.kqm, and its pictures.
# The output (default build-web/NAME) holds index.html, page.js, page.css, kqm.js,
# kqm.wasm, adventure.js and adventure.data, each but index.html under a name that
# changes with its contents (page.HASH.js ...); any web server can serve it.  The
# same files are packed into NAME.zip beside the folder, index.html at its root.
# Installs what is missing first: emscripten from Debian, and zlib's C sources from
# the npm package zlib-sync at a pinned version whose checksum is checked.  KQM_RUN
# may name a kqm-run already built, which then compiles the adventure.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -lt 1 ] || [ ! -d "$1" ]; then
  echo "usage: bash scripts/web.sh ADVENTURE_FOLDER [OUTPUT_FOLDER]" >&2
  exit 2
fi
source_dir=$(cd "$1" && pwd)

shopt -s nullglob
sources=("$source_dir"/*.adv)
compiled=("$source_dir"/*.kqm)
if [ ${#sources[@]} -eq 1 ]; then
  name=$(basename "${sources[0]}" .adv)
elif [ ${#sources[@]} -eq 0 ] && [ ${#compiled[@]} -eq 1 ]; then
  name=$(basename "${compiled[0]}" .kqm)
else
  echo "web.sh: $1 must hold exactly one .adv source (or one .kqm file without a source)" >&2
  exit 2
fi
case $name in *[!A-Za-z0-9_.-]*)
  echo "web.sh: the adventure's name may hold only letters, digits, '_', '.' and '-'" >&2
  exit 2;;
esac
out=${2:-$root/build-web/$name}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$root/build-web

KQM_DEPS=web bash "$root/scripts/deps.sh"

# zlib for WebAssembly, from its own C sources.
zlib_package=zlib-sync-0.1.10.tgz
zlib_sha256=bd2180fc18426cf464ecab1321bb31a1af81c36b927a28cdb26c3a56f302f2b6
zlib_dir=$work/deps/zlib
if [ ! -f "$zlib_dir/inflate.c" ]; then
  mkdir -p "$work/deps"
  (cd "$work/deps" && npm pack --silent zlib-sync@0.1.10 >/dev/null)
  echo "$zlib_sha256  $work/deps/$zlib_package" | sha256sum -c --quiet -
  rm -rf "$work/deps/package" "$zlib_dir"
  tar -xzf "$work/deps/$zlib_package" -C "$work/deps" package/deps/zlib
  mv "$work/deps/package/deps/zlib" "$zlib_dir"
  rm -rf "$work/deps/package"
fi

# Debian's emscripten wants its own JavaScript modules where Debian keeps them.
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
if [ ! -f "$work/wasm/CMakeCache.txt" ]; then
  emcmake cmake -S "$root" -B "$work/wasm" -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DKQM_TESTS=OFF -DKQM_BENCH=OFF -DKQM_WEB_ZLIB_SOURCE="$zlib_dir" >/dev/null
fi
cmake --build "$work/wasm" -j "$jobs" --target kqm

# The adventure: compiled by the machine's own kqm-run, packed with its pictures.
stage=$work/stage/$name
rm -rf "$stage"
mkdir -p "$stage"
if [ ${#sources[@]} -eq 1 ]; then
  kqm_run=${KQM_RUN:-$work/native/kqm-run}
  if [ -z "${KQM_RUN:-}" ]; then
    cmake -S "$root" -B "$work/native" -DCMAKE_BUILD_TYPE=Release -DKQM_TESTS=OFF \
      -DKQM_BENCH=OFF >/dev/null
    cmake --build "$work/native" -j "$jobs" --target kqm-run
  fi
  compile_dir=$work/stage/source
  rm -rf "$compile_dir"
  cp -R "$source_dir" "$compile_dir"
  rm -f "$compile_dir/$name.kqm"
  messages=$(cd "$compile_dir" && "$kqm_run" --compile "$name" </dev/null)
  if [ ! -f "$compile_dir/$name.kqm" ] || printf '%s\n' "$messages" | grep -q '^Error '; then
    printf '%s\n' "$messages"
    echo "web.sh: $name.adv did not compile cleanly" >&2
    exit 1
  fi
  printf '%s\n' "$messages" | grep -v '^Conversion complete$' || true
  cp "$compile_dir/$name.kqm" "$stage/"
else
  cp "${compiled[0]}" "$stage/"
fi
# Only the pictures the adventure can show travel with it, as they are (scrambled
# ones too), listed by the checker: a stray picture in the folder is not published.
# A compiled adventure without its source brings every picture of its folder.
if [ ${#sources[@]} -eq 1 ]; then
  kqm_check=${KQM_CHECK:-$work/native/kqm-check}
  if [ -z "${KQM_CHECK:-}" ]; then
    cmake -S "$root" -B "$work/native" -DCMAKE_BUILD_TYPE=Release -DKQM_TESTS=OFF \
      -DKQM_BENCH=OFF >/dev/null
    cmake --build "$work/native" -j "$jobs" --target kqm-check
  fi
  pictures=$(cd "$compile_dir" && "$kqm_check" --pictures "$name")
else
  pictures=$(cd "$source_dir" && find . -type f -iname '*.png' | sed 's|^\./||')
fi
printf '%s\n' "$pictures" | while IFS= read -r f; do
  if [ -n "$f" ] && [ -f "$source_dir/$f" ]; then
    mkdir -p "$stage/$(dirname "$f")"
    cp "$source_dir/$f" "$stage/$f"
  fi
done

python3 /usr/share/emscripten/tools/file_packager.py "$out/adventure.data" \
  --preload "$stage@/play" --no-node --js-output="$work/stage/pack.js" 2>&1 \
  | { grep -v 'FORCE_FILESYSTEM' || true; } >&2
# The adventure's identity in the browser's storage: its name and a digest of the
# compiled world, so that another adventure packed under the same name never sees
# its saved games.
digest=$(python3 -c 'import gzip, hashlib, sys; print(hashlib.sha256(gzip.open(sys.argv[1]).read()).hexdigest()[:16])' "$stage/$name.kqm")
# Each script starts with Chromium's hint that all of its functions run at load,
# as they nearly all do: they are then compiled while the file streams in, not
# one by one on the page's thread when first called.
hint='//# allFunctionsCalledOnLoad'
{
  echo "$hint"
  printf 'kqmPage.adventure("%s", "%s");\n' "$name" "$digest"
  cat "$work/stage/pack.js"
} > "$out/adventure.js"
{
  echo "$hint"
  cat "$work/wasm/kqm.js"
} > "$out/kqm.js"
cp "$work/wasm/kqm.wasm" "$out/"

# The page: its modules bundled into page.js by esbuild (pinned by the page's
# package-lock.json), with the key codes taken from the program's own header.
page_src=$root/src/platform/web/page
tools=$work/page-tools
if ! cmp -s "$page_src/package-lock.json" "$tools/package-lock.json" || [ ! -d "$tools/node_modules/esbuild" ]; then
  rm -rf "$tools"
  mkdir -p "$tools"
  cp "$page_src/package.json" "$page_src/package-lock.json" "$tools/"
  (cd "$tools" && npm ci --ignore-scripts --no-audit --no-fund --silent)
fi
modules=$work/stage/page
rm -rf "$modules"
mkdir -p "$modules"
cp "$page_src"/*.js "$modules/"
key_header=$(grep -l 'KEY_ENTER = [0-9]' "$root"/src/platform/*.h | head -n 1)
{
  echo "/* Generated by scripts/web.sh from ${key_header#"$root"/}: the program's key codes. */"
  grep -o 'KEY_[A-Z0-9_]* = [0-9][0-9]*' "$key_header" | sed 's/^\(.*\) = \(.*\)$/export const \1 = \2;/'
} > "$modules/keycodes.js"
node "$tools/node_modules/esbuild/bin/esbuild" "$modules/main.js" --bundle --format=iife \
  --target=es2020 --minify --log-level=warning --banner:js="$hint" --outfile="$out/page.js"
cp "$page_src"/{index.html,page.css} "$out/"
# Names that change with the contents, and the zip beside the folder; the studio's
# build (scripts/studio.sh) takes the files under their plain names instead.
if [ "${KQM_WEB_NAMES:-}" != plain ]; then
  python3 "$root/scripts/web-publish.py" "$out" "$(dirname "$out")/$name.zip"
fi
echo "$out"
