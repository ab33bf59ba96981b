#!/usr/bin/env bash
# Builds the Debian package of the game (optimised, stripped; dependencies found by dpkg-shlibdeps,
# which CPack runs on the ELF files that `file` finds) and checks it: unpacks it, runs the
# unpacked binary from there and validates its desktop entry and metainfo.
# Usage: scripts/package.sh   -> build/package/broadside_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build=build/package
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBROADSIDE_TESTS=OFF -DBROADSIDE_BENCH=OFF >/dev/null
cmake --build "$build" --target broadside broadside-icon
rm -f "$build"/broadside_*.deb
# The icons are drawn while cpack installs into its staging folder; no display is needed.
(cd "$build" && SDL_AUDIODRIVER=dummy cpack -G DEB >/dev/null)
deb="$(ls "$build"/broadside_*.deb)"

unpacked="$(mktemp -d)"
trap 'rm -rf "$unpacked"' EXIT
dpkg-deb -x "$deb" "$unpacked"
packaging/check_install.sh --prefix "$unpacked/usr"
echo "$deb"
