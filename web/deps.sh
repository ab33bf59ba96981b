#!/usr/bin/env bash
# Builds the game's libraries for the browser: fetches their Debian source packages (Debian's patches
# applied) from the machine's own Debian mirror and compiles them with Debian's emscripten into one
# static prefix. The prefix is kept under the user's cache folder, keyed by the source versions, the
# compiler version and this recipe, so it is built once per machine and rebuilt only when one changes.
#
#   web/deps.sh            prints the prefix folder (last line of standard output) once it is complete
#
# Environment: BROADSIDE_WEB_CACHE (default ${XDG_CACHE_HOME:-~/.cache}/broadside/web),
# BROADSIDE_WEB_JOBS (default: the processors), BROADSIDE_WEB_OPT (default -O3).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${BROADSIDE_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/broadside/web}
jobs=${BROADSIDE_WEB_JOBS:-$(nproc)}
opt=${BROADSIDE_WEB_OPT:--O3}
packages=(libsdl2 libsdl2-ttf libsdl2-mixer freetype harfbuzz fribidi sqlite3 fmtlib nlohmann-json3 glm cli11 libstb)
# Debian's emscripten wants Debian's node modules (acorn) even when another node is on the path.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
mkdir -p "$cache/apt/lists/partial" "$cache/apt/cache/archives/partial"
say() { echo "web deps: $*" >&2; }

# ---- the source index: deb-src of the Debian suites this machine installs from ----
# Kept in a private apt state folder, so nothing of the system's apt configuration changes and no root
# is needed. Only stanzas of this release's suites are taken (not third-party repositories).
codename=$(. /etc/os-release && echo "${VERSION_CODENAME}")
sources_file=$cache/apt/deb-src.sources
write_sources() {
  local out=""
  if compgen -G "/etc/apt/sources.list.d/*.sources" >/dev/null; then
    out+=$(awk -v rel="$codename" '
      function flush() { if (stanza != "" && keep && deb) print stanza "\n"; stanza = ""; keep = 0; deb = 0 }
      /^[ \t]*$/ { flush(); next }
      /^#/ { next }
      /^Types:/ { if ($0 ~ /(^|[ \t])deb([ \t]|$)/) deb = 1; stanza = stanza "Types: deb-src\n"; next }
      /^Suites:/ { for (i = 2; i <= NF; i++) if ($i == rel || index($i, rel "-") == 1) keep = 1 }
      { stanza = stanza $0 "\n" }
      END { flush() }' /etc/apt/sources.list.d/*.sources)
  fi
  # One-line format (/etc/apt/sources.list and *.list): "deb [opts] URI SUITE COMPONENTS..."
  local line
  while read -r line; do
    out+=$'\n'"${line/#deb /deb-src }"
  done < <(cat /etc/apt/sources.list /etc/apt/sources.list.d/*.list 2>/dev/null |
           awk -v rel="$codename" '$1 == "deb" { s = ($2 ~ /^\[/) ? $4 : $3; if (s == rel || index(s, rel "-") == 1) print }')
  [ -n "$out" ] || { say "no Debian '$codename' entry in /etc/apt/sources.list*"; return 1; }
  printf '%s\n' "$out" > "$sources_file.list.tmp"
  # deb822 stanzas and one-line entries cannot share a file: split them.
  grep -v '^deb-src ' "$sources_file.list.tmp" > "$sources_file" || true
  grep '^deb-src ' "$sources_file.list.tmp" > "$cache/apt/deb-src.list" || : > "$cache/apt/deb-src.list"
  rm -f "$sources_file.list.tmp"
}
apt_private=(-o Dir::Etc::SourceList="$cache/apt/deb-src.list" -o Dir::Etc::SourceParts="$cache/apt/parts"
             -o Dir::State::Lists="$cache/apt/lists" -o Dir::Cache="$cache/apt/cache" -o Debug::NoLocking=1)
mkdir -p "$cache/apt/parts"

versions=""
if write_sources && cp "$sources_file" "$cache/apt/parts/debian.sources" &&
   apt-get -q "${apt_private[@]}" update > "$cache/apt/update.log" 2>&1; then
  for p in "${packages[@]}"; do
    v=$(apt-cache "${apt_private[@]}" showsrc "$p" 2>/dev/null | awk '/^Version:/ { print $2; exit }')
    [ -n "$v" ] || { say "no source package '$p' on the mirror"; versions=""; break; }
    versions+="$p $v"$'\n'
  done
fi
emcc_version=$(emcc --version 2>/dev/null | head -1)
if [ -z "$versions" ]; then
  # Offline: any prefix built before is still good for this machine.
  latest=$(ls -1dt "$cache"/prefix-*/.complete 2>/dev/null | head -1 || true)
  if [ -z "$latest" ]; then
    say "cannot reach the Debian mirror's source index; $cache/apt/update.log ends:"
    tail -n 15 "$cache/apt/update.log" 2>/dev/null | sed 's/^/  /' >&2 || true
    exit 1
  fi
  say "mirror unreachable; using the prefix built before"
  dirname "$latest"
  exit 0
fi
key=$( { printf '%s' "$versions"; echo "$emcc_version"; echo "$opt"; cat "$here/deps.sh"; } | sha256sum | cut -c1-12)
prefix=$cache/prefix-$key
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

say "building the libraries into $prefix ($jobs jobs, $opt); versions:"
printf '%s' "$versions" | sed 's/^/  /' >&2
work=$cache/work-$key
src=$work/src build=$work/build logs=$work/logs
rm -rf "$work" "$prefix"
mkdir -p "$src" "$build" "$logs" "$prefix/lib/pkgconfig"
export EM_PKG_CONFIG_PATH=$prefix/lib/pkgconfig
# emcmake sets no pkg-config variable: without this CMake's pkg_check_modules takes the host's .pc files.
export PKG_CONFIG_LIBDIR=$prefix/lib/pkgconfig:$prefix/share/pkgconfig
unset PKG_CONFIG_PATH
: > "$logs/times.txt"
step() {  # step NAME FUNCTION: runs it, records its time, names the log on failure
  local name=$1 t0=$SECONDS
  if "$2"; then echo "$name $((SECONDS - t0)) s" >> "$logs/times.txt"
  else
    say "$name failed after $((SECONDS - t0)) s; the end of $logs/$name.*.log:"
    # A run on a machine nobody logs into (CI) keeps only what was printed: print the failure itself.
    local log
    for log in "$logs/$name".*.log; do [ -f "$log" ] && tail -n 25 "$log" | sed "s|^|  $(basename "$log"): |" >&2; done
    return 1
  fi
}

fetch() {
  (cd "$src" && apt-get -q "${apt_private[@]}" source --download-only "${packages[@]}") > "$logs/sources.fetch.log" 2>&1 || return 1
  local dsc
  for dsc in "$src"/*.dsc; do
    dpkg-source --no-check -x "$dsc" "$src/$(basename "$dsc" .dsc | sed 's/_[^_]*$//')" >> "$logs/sources.fetch.log" 2>&1 || return 1
  done
  printf '%s' "$versions" > "$prefix/versions.txt"
}

cmake_project() {  # cmake_project NAME SOURCE [ARGS...]: configure, build and install a CMake project
  local name=$1 dir=$2; shift 2
  mkdir -p "$build/$name"
  emcmake cmake -S "$dir" -B "$build/$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS_RELEASE="$opt -DNDEBUG" -DCMAKE_CXX_FLAGS_RELEASE="$opt -DNDEBUG" \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" \
    > "$logs/$name.configure.log" 2>&1 || return 1
  ninja -C "$build/$name" -j "$jobs" install > "$logs/$name.build.log" 2>&1
}

headers_project() {  # header-only: configure and install, nothing to compile
  local name=$1 dir=$2; shift 2
  emcmake cmake -S "$dir" -B "$build/$name" -G Ninja -DCMAKE_INSTALL_PREFIX="$prefix" "$@" \
    > "$logs/$name.configure.log" 2>&1 || return 1
  cmake --install "$build/$name" > "$logs/$name.build.log" 2>&1
}

# SDL's own emscripten back end (video through WebGL, touch, Web Audio), static, no threads. Its
# configure step runs some 320 compile checks one after another: most of this script's time.
sdl2() { cmake_project sdl2 "$src/libsdl2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF; }

# Only decoders that live inside SDL2_mixer's tree; no codec libraries. Never link it as -lSDL2_mixer:
# emcc maps that name to its own port and fails on the frozen system cache.
sdl2_mixer() {
  cmake_project sdl2_mixer "$src/libsdl2-mixer" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
    -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_FLAC_LIBFLAC=OFF -DSDL2MIXER_FLAC_DRFLAC=ON -DSDL2MIXER_MOD=OFF \
    -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_CMD=OFF
}

freetype() {
  cmake_project freetype "$src/freetype" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

harfbuzz() {
  cmake_project harfbuzz "$src/harfbuzz" -DHB_HAVE_FREETYPE=ON -DHB_BUILD_SUBSET=OFF -DHB_BUILD_TESTS=OFF || return 1
  # HarfBuzz 6.0.0 installs a CMake config its users cannot take: an include folder of "/harfbuzz" and
  # a Threads::Threads that nothing defines. Mend the installed file.
  sed -i -e 's|INTERFACE_INCLUDE_DIRECTORIES "/harfbuzz"|INTERFACE_INCLUDE_DIRECTORIES "${_IMPORT_PREFIX}/include/harfbuzz"|' \
         -e 's|INTERFACE_LINK_LIBRARIES "Threads::Threads;|INTERFACE_LINK_LIBRARIES "|' \
         "$prefix/lib/cmake/harfbuzz/harfbuzzConfig.cmake"
}

sdl2_ttf() { cmake_project sdl2_ttf "$src/libsdl2-ttf" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=ON -DSDL2TTF_SAMPLES=OFF; }

fribidi() {  # autotools; its config.sub predates "emscripten", "wasm32" is enough for it
  mkdir -p "$build/fribidi"
  (cd "$build/fribidi" && CFLAGS="$opt" emconfigure "$src/fribidi/configure" --host=wasm32 --prefix="$prefix" \
     --disable-shared --enable-static --disable-docs) > "$logs/fribidi.configure.log" 2>&1 || return 1
  (cd "$build/fribidi" && emmake make -C lib -j "$jobs" install && emmake make install-pkgconfigDATA) \
     > "$logs/fribidi.build.log" 2>&1
}

sqlite() {  # the source package is the full tree: make the amalgamation with the host's cc and tclsh, then emcc it
  mkdir -p "$build/sqlite"
  (cd "$build/sqlite" && "$src/sqlite3/configure" --disable-tcl && make -j "$jobs" sqlite3.c sqlite3.h) \
     > "$logs/sqlite.configure.log" 2>&1 || return 1
  (cd "$build/sqlite" &&
   emcc $opt -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DQS=0 -c sqlite3.c -o sqlite3.o &&
   emar rcs libsqlite3.a sqlite3.o &&
   install -m644 libsqlite3.a "$prefix/lib/" && install -m644 sqlite3.h sqlite3ext.h "$prefix/include/") \
     > "$logs/sqlite.build.log" 2>&1 || return 1
  printf 'prefix=%s\nlibdir=${prefix}/lib\nincludedir=${prefix}/include\nName: SQLite\nDescription: SQLite\nVersion: %s\nLibs: -L${libdir} -lsqlite3\nCflags: -I${includedir}\n' \
    "$prefix" "$(cat "$src/sqlite3/VERSION")" > "$prefix/lib/pkgconfig/sqlite3.pc"
}

fmt() { cmake_project fmt "$src/fmtlib" -DFMT_TEST=OFF -DFMT_DOC=OFF; }

headers() {
  headers_project nlohmann_json "$src/nlohmann-json3" -DJSON_BuildTests=OFF || return 1
  headers_project glm "$src/glm" -DBUILD_TESTING=OFF || return 1
  headers_project cli11 "$src/cli11" -DCLI11_BUILD_TESTS=OFF -DCLI11_BUILD_EXAMPLES=OFF -DCLI11_BUILD_DOCS=OFF || return 1
  mkdir -p "$prefix/include/stb" && cp "$src"/libstb/*.h "$prefix/include/stb/" || return 1
  printf 'prefix=%s\nincludedir=${prefix}/include\nName: stb\nDescription: stb headers\nVersion: 0\nCflags: -I${includedir}/stb\n' \
    "$prefix" > "$prefix/lib/pkgconfig/stb.pc"
}

t0=$SECONDS
step sources fetch
# Three independent chains side by side; SDL2_ttf needs SDL2 and HarfBuzz, so it comes last.
pids=()
( step sdl2 sdl2 && step sdl2_mixer sdl2_mixer ) & pids+=($!)
( step freetype freetype && step harfbuzz harfbuzz ) & pids+=($!)
( step fribidi fribidi && step sqlite sqlite && step fmt fmt && step headers headers ) & pids+=($!)
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" = 0 ] && step sdl2_ttf sdl2_ttf || failed=1
[ "$failed" = 0 ] || exit 1
echo "all $((SECONDS - t0)) s" >> "$logs/times.txt"
cp "$logs/times.txt" "$prefix/times.txt"
touch "$prefix/.complete"
rm -rf "$src" "$build"   # sources and objects are not needed once installed (logs stay in $work)
say "done in $((SECONDS - t0)) s: $(du -sh "$prefix" | cut -f1)"
echo "$prefix"
