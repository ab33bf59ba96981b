#!/usr/bin/env bash
# Builds the game for the browser into build-web/ as a static site (index.html, broadside.js,
# broadside.wasm, broadside.data, the web app manifest, the offline worker and the icons), with
# Debian's emscripten and libraries built from Debian's source packages (web/deps.sh, cached under
# ~/.cache/broadside/web by version, so only the first run builds them).
#
#   scripts/web.sh              build (installs what is missing through apt first)
#   scripts/web.sh --serve [PORT]  build, then serve build-web/ on http://127.0.0.1:PORT/ (default 8080)
#   scripts/web.sh --test       build, then run the smoke test in Debian's headless Chromium
#   scripts/web.sh --setup      only install what is missing (through apt)
#   scripts/web.sh --deps       only install what is missing and build (or find) the cached libraries
#
# BROADSIDE_WEB_JOBS sets the compile jobs (default: the processors).
set -euo pipefail
cd "$(dirname "$0")/.."
mode=build port=8080
case "${1:-}" in
  --serve) mode=serve; port=${2:-8080} ;;
  --test) mode=test ;;
  --deps) mode=deps ;;
  --setup) mode=setup ;;
  "") ;;
  *) echo "usage: scripts/web.sh [--serve [PORT] | --test | --deps | --setup]" >&2; exit 2 ;;
esac

packages=(emscripten cmake ninja-build pkg-config dpkg-dev tcl brotli fonts-dejavu-core fonts-noto-core
          chromium python3-websocket)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -eq 0 ]; then sudo=(); elif command -v sudo >/dev/null 2>&1; then sudo=(sudo); else
    echo "web: these packages are missing and there is no sudo to install them: ${missing[*]}" >&2; exit 1; fi
  echo "web: installing ${missing[*]}"
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

if [ "$mode" = setup ]; then exit 0; fi

export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
jobs=${BROADSIDE_WEB_JOBS:-$(nproc)}
t0=$SECONDS
prefix=$(BROADSIDE_WEB_JOBS=$jobs web/deps.sh | tail -1)
t1=$SECONDS
if [ "$mode" = deps ]; then
  echo "web: libraries ready in $prefix ($((t1 - t0)) s)"
  exit 0
fi
# emcmake sets no pkg-config search path: without these CMake would find the host's libraries.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig
unset PKG_CONFIG_PATH
site=$PWD/build-web
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_FIND_ROOT_PATH="$prefix" \
  -DCMAKE_PREFIX_PATH="$prefix" -DBROADSIDE_WEB_SITE="$site" >/dev/null
cmake --build build/web -j "$jobs"
t2=$SECONDS

# The download a player waits for, compressed as a server would send it.
sizes=$site/sizes.txt
: > "$sizes"
total=0
for f in broadside.wasm broadside.js broadside.data; do
  raw=$(stat -c %s "$site/$f")
  br=$(brotli -c -q 11 "$site/$f" | wc -c)
  total=$((total + br))
  printf '%-16s %10d bytes, brotli %9d\n' "$f" "$raw" "$br" >> "$sizes"
done
printf '%-16s %10s        brotli %9d (limit 3145728)\n' "download" "" "$total" >> "$sizes"
cat "$sizes"
echo "web: libraries $((t1 - t0)) s, game $((t2 - t1)) s; the site is in build-web/"
if [ "$total" -gt 3145728 ]; then
  echo "web: the compressed download is over 3 MB" >&2
  exit 1
fi

case $mode in
  serve)
    echo "web: serving http://127.0.0.1:$port/ (Ctrl+C ends it)"
    exec /usr/bin/python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site" ;;
  test)
    exec /usr/bin/python3 tests/web/smoke.py "$site" ;;
esac
