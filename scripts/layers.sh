#!/usr/bin/env bash
# The libraries and programs in layers, as CONTRIBUTING.md shows them: each one
# on the layer above everything it links, with what it links.  Reads the link
# lines the build wrote (BUILD_DIR/libraries.txt, made when CMake configures).
#   bash scripts/layers.sh [BUILD_DIR]            prints the picture
#   bash scripts/layers.sh --check FILE [BUILD_DIR]
#                                                 fails unless FILE shows it as it is
set -eu
check=
if [ "${1:-}" = --check ]; then
  check=$2
  shift 2
fi
list=${1:-build}/libraries.txt
if [ ! -r "$list" ]; then
  echo "layers.sh: no $list (configure the build first)" >&2
  exit 2
fi
picture=$(awk -F: '
  function short(name) { sub(/^kqm_/, "", name); return name }
  function layer(name,    i, n, parts, deepest, l) {
    if (name in depth) return depth[name]
    deepest = -1
    n = split(links[name], parts, " ")
    for (i = 1; i <= n; i++) {
      l = layer(parts[i])
      if (l > deepest) deepest = l
    }
    depth[name] = deepest + 1
    return depth[name]
  }
  { order[NR] = $1; links[$1] = $2 }
  END {
    top = 0
    for (i = 1; i <= NR; i++) if (layer(order[i]) > top) top = layer(order[i])
    for (l = top; l >= 0; l--)
      for (i = 1; i <= NR; i++) {
        name = order[i]
        if (depth[name] != l) continue
        n = split(links[name], parts, " ")
        uses = ""
        for (j = 1; j <= n; j++) uses = uses " " short(parts[j])
        if (n) printf "%d  %-10s ->%s\n", l, short(name), uses
        else printf "%d  %s\n", l, short(name)
      }
  }' "$list")
if [ -z "$check" ]; then
  printf '%s\n' "$picture"
  exit 0
fi
shown=$(sed -n '/^<!-- layers/,/^<!-- end of layers/p' "$check" | sed '1d;$d' | grep -v '^```')
if [ "$shown" != "$picture" ]; then
  echo "layers.sh: the picture in $check is not the build's; it is now:" >&2
  printf '%s\n' "$picture" >&2
  exit 1
fi
