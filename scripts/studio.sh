#!/usr/bin/env bash
# Builds the studio, a static page for writing, checking, playing and publishing an
# adventure in the browser with nothing installed:
#   bash scripts/studio.sh [OUTPUT_FOLDER]      (default build-web/studio)
# It holds the editor (CodeMirror 6 bundled with esbuild, both pinned by
# src/platform/web/studio/package-lock.json), the language services compiled to
# WebAssembly (kqm-studio.js and .wasm), kqm-test for the adventure's tests
# (kqm-test.js and .wasm), the player's page and program for the game
# beside the editor and for publishing, the demo adventure as the first project,
# and offline.js, which keeps every file for use without a network.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-web/studio}
mkdir -p "$out"
out=$(cd "$out" && pwd)
work=$root/build-web
studio_src=$root/src/platform/web/studio

# The player's page and program, under their plain names, from the browser build.
KQM_WEB_NAMES=plain bash "$root/scripts/web.sh" "$root/examples/demo" "$work/studio-player" >/dev/null
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc); [ "$jobs" -gt 8 ] && jobs=8
cmake --build "$work/wasm" -j "$jobs" --target kqm-studio kqm-test >/dev/null

# The editor's bundle, built outside the source tree.
tools=$work/studio-tools
if ! cmp -s "$studio_src/package-lock.json" "$tools/package-lock.json" || [ ! -d "$tools/node_modules/esbuild" ]; then
  rm -rf "$tools"
  mkdir -p "$tools"
  cp "$studio_src/package.json" "$studio_src/package-lock.json" "$tools/"
  (cd "$tools" && npm ci --no-audit --no-fund --silent)
fi
rm -rf "$tools/src"
cp -R "$studio_src/src" "$tools/src"
(cd "$tools" && node_modules/.bin/esbuild src/main.js --bundle --minify --format=iife \
   --target=es2020 --log-level=warning --outfile="$out/studio.js")

rm -rf "$out"/player "$out"/player.* "$out/demo" "$out"/*.*.js "$out"/*.*.wasm "$out"/*.*.css
mkdir -p "$out/player" "$out/demo"
cp "$studio_src/index.html" "$studio_src/studio.css" "$out/"
cp "$work/wasm/kqm-studio.js" "$work/wasm/kqm-studio.wasm" "$work/wasm/kqm-test.js" \
  "$work/wasm/kqm-test.wasm" "$out/"
player=$work/studio-player
cp "$player/page.js" "$player/page.css" "$player/kqm.js" "$player/kqm.wasm" "$out/player/"
cp "$studio_src/player/studio-play.js" "$out/player/"
# The player's page as published, and the same page playing the studio's files
# (which has no packed files to preload).
cp "$player/index.html" "$out/player/page.html"
grep -q 'src="adventure.js"' "$player/index.html" || {
  echo "studio.sh: the player's index.html no longer loads adventure.js" >&2; exit 1; }
sed -e 's|src="adventure.js"|src="studio-play.js"|' -e '/href="adventure.data"/d' \
  "$player/index.html" > "$out/player/index.html"

# The demo as the first project: its sources, includes, pictures and tests.
(cd "$root/examples/demo" && find . -type f \( -name '*.adv' -o -name '*.inc' -o -name '*.png' \
   -o -name '*.test' \) | sed 's|^\./||' | sort) > "$work/studio-demo.txt"
while IFS= read -r f; do
  mkdir -p "$out/demo/$(dirname "$f")"
  cp "$root/examples/demo/$f" "$out/demo/$f"
done < "$work/studio-demo.txt"
python3 -c 'import json, sys; print(json.dumps([l.strip() for l in open(sys.argv[1]) if l.strip()]))' \
  "$work/studio-demo.txt" > "$out/demo/files.json"

# Names that change with the contents, so no cache mixes two builds: each file the
# page loads, and the player's folder as a whole (player.HASH/); index.html lists
# them for the studio's code in its kqm-files meta element.
python3 - "$out" <<'PY'
import hashlib, json, os, re, sys
out = sys.argv[1]
digest = lambda data: hashlib.sha256(data).hexdigest()[:10]
names = {}
h = hashlib.sha256()
for name in sorted(os.listdir(os.path.join(out, "player"))):
    h.update(name.encode() + b"\0" + open(os.path.join(out, "player", name), "rb").read())
names["player/"] = "player.%s/" % h.hexdigest()[:10]
os.rename(os.path.join(out, "player"), os.path.join(out, names["player/"]))
for name in ["kqm-studio.wasm", "kqm-test.wasm", "kqm-test.js", "kqm-studio.js", "studio.js", "studio.css"]:
    data = open(os.path.join(out, name), "rb").read()
    stem, ext = os.path.splitext(name)
    names[name] = "%s.%s%s" % (stem, digest(data), ext)
    os.rename(os.path.join(out, name), os.path.join(out, names[name]))
index = os.path.join(out, "index.html")
html = open(index, encoding="utf-8").read()
html = re.sub(r'((?:src|href)=")([^"/:]+)(")', lambda m: m.group(1) + names.get(m.group(2), m.group(2)) + m.group(3), html)
html = html.replace("<head>\n", "<head>\n<meta name=\"kqm-files\" content='%s'>\n" % json.dumps(names), 1)
open(index, "w", encoding="utf-8").write(html)
PY

# The offline copy: every file of the build under one version, which changes with
# any file, so the browser never mixes files of two builds.
(cd "$out" && find . -type f ! -name offline.js | sed 's|^\./||' | sort) > "$work/studio-files.txt"
version=$(cd "$out" && xargs -a "$work/studio-files.txt" -d '\n' cat | sha256sum | cut -c1-16)
python3 - "$work/studio-files.txt" "$version" > "$out/offline.js" <<'PY'
import json, sys
files = ["./"] + [l.strip() for l in open(sys.argv[1]) if l.strip()]
print("/* Keeps every file of the studio for use without a network: build %s. */" % sys.argv[2])
print("var VERSION = %s, FILES = %s;" % (json.dumps("kqm-studio-" + sys.argv[2]), json.dumps(files)))
print("""self.addEventListener('install', function (e) {
  e.waitUntil(caches.open(VERSION).then(function (c) { return c.addAll(FILES); })
    .then(function () { return self.skipWaiting(); }));
});
self.addEventListener('activate', function (e) {
  e.waitUntil(caches.keys().then(function (keys) {
    return Promise.all(keys.filter(function (k) { return k !== VERSION; })
      .map(function (k) { return caches.delete(k); }));
  }).then(function () { return self.clients.claim(); }));
});
self.addEventListener('fetch', function (e) {
  if (e.request.method !== 'GET') return;
  e.respondWith(caches.open(VERSION).then(function (c) {
    return c.match(e.request, { ignoreSearch: true }).then(function (r) { return r || fetch(e.request); });
  }));
});""")
PY
echo "$out"
