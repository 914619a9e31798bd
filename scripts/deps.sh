#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the Windows cross build need,
# skipping those already present. Uses apt-get directly as root, sudo otherwise.
set -eu

packages=(
  build-essential cmake pkg-config git
  zlib1g-dev libsdl2-dev libdeflate-dev
  libgtest-dev libgmock-dev libbenchmark-dev libpng-dev
  libspng-dev libstb-dev liblodepng-dev
  xvfb xdotool x11-utils libx11-dev tmux
  clang libclang-rt-14-dev
  g++-mingw-w64-x86-64 libz-mingw-w64-dev wine64
  emscripten chromium firefox-esr
  graphviz
)
if [ "${KQM_DEPS:-}" = play ]; then
  packages=(build-essential cmake pkg-config zlib1g-dev libsdl2-dev libdeflate-dev)
elif [ "${KQM_DEPS:-}" = web ]; then
  packages=(build-essential cmake pkg-config zlib1g-dev libsdl2-dev libdeflate-dev emscripten
            python3)
fi
# The browser build and its tests fetch from npm; a node installed by other means will do.
if [ "${KQM_DEPS:-}" != play ] && ! command -v npm >/dev/null; then packages+=(npm); fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=(); else sudo=(sudo); fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
