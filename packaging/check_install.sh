#!/usr/bin/env bash
# Checks an installed Broadside: the files the desktop needs are there, the binary runs from its own
# prefix on its own content, and the desktop entry and metainfo pass their validators (when
# desktop-file-validate and appstreamcli are installed; scripts/setup.sh installs both).
# Usage:
#   packaging/check_install.sh --build BUILD_DIR   install BUILD_DIR into a temporary prefix, check it
#   packaging/check_install.sh --prefix PREFIX     check an existing tree (an unpacked .deb's usr/)
# Prints "N passed, 0 failed" at the end; exits non-zero on the first failure.
set -euo pipefail
source_dir="$(cd "$(dirname "$0")/.." && pwd)"

mode="${1:-}"
target="${2:-}"
if [ -z "$target" ] || { [ "$mode" != --build ] && [ "$mode" != --prefix ]; }; then
    echo "usage: $0 --build BUILD_DIR | --prefix PREFIX" >&2
    exit 2
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
if [ "$mode" = --build ]; then
    prefix="$work/prefix"
    if ! cmake --install "$target" --prefix "$prefix" >"$work/install.log" 2>&1; then
        cat "$work/install.log" >&2
        echo "check_install: cmake --install failed" >&2
        exit 1
    fi
else
    prefix="$(cd "$target" && pwd)"
fi

passed=0
pass() {
    passed=$((passed + 1))
    echo "ok: $*"
}
fail() {
    echo "FAILED: $*" >&2
    echo "$passed passed, 1 failed"
    exit 1
}

# ---- the files
share="$prefix/share"
for f in bin/broadside share/broadside/content/scenes/firstScene.json share/applications/broadside.desktop \
         share/icons/hicolor/scalable/apps/broadside.svg; do
    [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/broadside" ] || fail "bin/broadside is not executable"
metainfo=("$share"/metainfo/*.metainfo.xml)
[ ${#metainfo[@]} -eq 1 ] && [ -f "${metainfo[0]}" ] || fail "share/metainfo holds no single *.metainfo.xml"
pass "binary, content, desktop entry, metainfo and scalable icon installed"

# A PNG's width and height are big-endian at bytes 16..23 of its header; colour type 6 (byte 25) is RGBA.
png_field() { od -An -tu1 -j "$2" -N "$3" "$1" | awk '{v = 0; for (i = 1; i <= NF; i++) v = v * 256 + $i; print v}'; }
for size in 48 64 128 256 512; do
    png="$share/icons/hicolor/${size}x${size}/apps/broadside.png"
    [ -f "$png" ] || fail "no ${size}x${size} icon"
    [ "$(od -An -c -j1 -N3 "$png" | tr -d ' ')" = PNG ] || fail "$png is not a PNG"
    w="$(png_field "$png" 16 4)"
    h="$(png_field "$png" 20 4)"
    [ "$w" = "$size" ] && [ "$h" = "$size" ] || fail "$png is $w x $h, not $size x $size"
    [ "$(png_field "$png" 25 1)" = 6 ] || fail "$png has no alpha channel"
done
pass "hicolor icons 48 to 512 px, RGBA"
if command -v python3 >/dev/null; then
    python3 "$source_dir/packaging/icon_alpha.py" "$share"/icons/hicolor/*x*/apps/broadside.png >"$work/alpha.log" ||
        { cat "$work/alpha.log" >&2; fail "an icon is not a picture on a transparent background"; }
    pass "icons drawn on a transparent background with antialiased edges"
else
    echo "skipped: python3 is not installed, the icons' transparency is not checked"
fi
grep -q '^<svg\|<svg ' "$share/icons/hicolor/scalable/apps/broadside.svg" || fail "the scalable icon is not SVG"

# ---- the desktop entry names what is installed
desktop="$share/applications/broadside.desktop"
grep -qx 'Exec=broadside' "$desktop" || fail "the desktop entry does not start broadside"
grep -qx 'Icon=broadside' "$desktop" || fail "the desktop entry's icon is not broadside"
grep -q '^Categories=.*Game;' "$desktop" || fail "the desktop entry is not in the Game category"
grep -q '<launchable type="desktop-id">broadside.desktop</launchable>' "${metainfo[0]}" ||
    fail "the metainfo does not launch broadside.desktop"
pass "desktop entry starts the installed binary with the installed icon"

# ---- no placeholder address ships; a published record names the project's screenshots
# The shipped record has a homepage and screenshots only when the build named a real site.
if grep -q '\.invalid' "${metainfo[0]}"; then fail "the metainfo names a placeholder address"; fi
shipped_shots="$(grep -c '<image' "${metainfo[0]}" || true)"
if grep -q '<url type="homepage">' "${metainfo[0]}"; then
    [ "$shipped_shots" -gt 0 ] || fail "the metainfo has a homepage but no screenshots"
else
    [ "$shipped_shots" -eq 0 ] || fail "the metainfo has screenshots but no homepage to publish them at"
fi
pass "no placeholder address in the metainfo ($shipped_shots screenshots)"
# The record as a published build writes it, from the same template and list.
published="$work/published/org.broadside.Broadside.metainfo.xml"
mkdir -p "$work/published"
cmake -DBROADSIDE_SOURCE_DIR="$source_dir" -DBROADSIDE_APP_ID=org.broadside.Broadside \
    -DBROADSIDE_HOMEPAGE=https://example.org/broadside/ -DBROADSIDE_METAINFO="$published" \
    -P "$source_dir/packaging/metainfo.cmake" >"$work/published.log" 2>&1 ||
    { cat "$work/published.log" >&2; fail "metainfo.cmake could not write a published record"; }
grep -q '<url type="homepage">https://example.org/broadside</url>' "$published" ||
    fail "the published record has no homepage"
shots="$(grep -o '<image[^>]*>[^<]*</image>' "$published" | sed 's|.*/\([^/<]*\)</image>|\1|')"
[ -n "$shots" ] || fail "the published metainfo has no screenshots"
for shot in $shots; do
    [ -f "$source_dir/docs/screenshots/$shot" ] || fail "the metainfo names $shot, not in docs/screenshots"
done
grep -q '<image[^>]*>https://example.org/broadside/screenshots/' "$published" ||
    fail "the published screenshots are not under the homepage's screenshots/"
pass "published metainfo: homepage, screenshots all in docs/screenshots ($(echo "$shots" | wc -w))"
# A homepage that would break the XML or never resolve is refused when the build is configured.
for bad in 'https://example.org/a"b' 'https://x.org/<p>' 'ftp://example.org' 'https://broadside.invalid'; do
    if cmake -DBROADSIDE_SOURCE_DIR="$source_dir" -DBROADSIDE_APP_ID=org.broadside.Broadside \
        -DBROADSIDE_HOMEPAGE="$bad" -DBROADSIDE_METAINFO="$work/bad.xml" \
        -P "$source_dir/packaging/metainfo.cmake" >/dev/null 2>&1; then
        fail "the homepage '$bad' was accepted"
    fi
done
pass "homepages that are no plain http(s) address are refused"

# ---- the binary runs from its prefix
exe="$prefix/bin/broadside"
version="$(cd "$work" && "$exe" --version)" || fail "broadside --version failed"
[[ "$version" =~ ^broadside\ [0-9]+\.[0-9]+\.[0-9]+$ ]] || fail "--version printed '$version'"
release="$(grep -o '<release version="[^"]*"' "${metainfo[0]}" | head -n 1 | sed 's/.*"\(.*\)"/\1/')"
[ "broadside $release" = "$version" ] || fail "the metainfo's newest release is $release, the binary says '$version'"
pass "$version, the metainfo's newest release"

# A scene only the installed content has: loading it shows the binary reads ../share/broadside/content
# beside itself, not the source tree it was built from.
probe="$share/broadside/content/scenes/installProbe.json"
echo '{"objects": [{"name": "InstallProbe"}]}' >"$probe"
probe_ok=0
(cd "$work" && SDL_AUDIODRIVER=dummy "$exe" --headless --profile :memory: --scene installProbe --frames 1) \
    >"$work/probe.log" 2>&1 || probe_ok=$?
rm -f "$probe"
[ "$probe_ok" -eq 0 ] || { cat "$work/probe.log" >&2; fail "the installed binary does not read its own content"; }
pass "the installed binary reads share/broadside/content beside it"

summary="$(cd "$work" && SDL_AUDIODRIVER=dummy "$exe" --headless --simulate 1 --seed 1 | tail -n 1)" ||
    fail "broadside --headless --simulate 1 failed"
[[ "$summary" == *'"summary":true'* ]] || fail "--simulate 1 ended with '$summary'"
pass "one simulated battle from the installed binary"

# ---- validators
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$desktop" || fail "desktop-file-validate"
    pass "desktop-file-validate"
else
    echo "skipped: desktop-file-validate is not installed (scripts/setup.sh installs it)"
fi
if command -v appstreamcli >/dev/null; then
    # --no-net: the screenshots' site is checked when it is published, not from a test.
    for record in "${metainfo[0]}" "$published"; do
        appstreamcli validate --no-net --strict "$record" >"$work/appstream.log" 2>&1 ||
            { cat "$work/appstream.log" >&2; fail "appstreamcli validate $record"; }
    done
    pass "appstreamcli validate (the shipped record and a published one)"
else
    echo "skipped: appstreamcli is not installed (scripts/setup.sh installs it)"
fi
echo "$passed passed, 0 failed"
