#!/usr/bin/env bash
# Runs clang-tidy with the checks in .clang-tidy over the game's own sources (engine/, game/, app/, packaging/) and
# fails on any finding (every check is an error there). Only configures build/tidy for its
# compile_commands.json; nothing is compiled.
#
#   scripts/tidy.sh [JOBS]        JOBS: parallel clang-tidy processes (default: all cores)
#
# A finding prints as file:line:column, the message and the check's name in brackets. Fix it, or where
# the code is right as written, silence that one line with // NOLINT(check-name): the reason.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=${1:-$(nproc)}
build=build/tidy
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DBROADSIDE_TESTS=OFF -DBROADSIDE_BENCH=OFF >/dev/null

sources="^$PWD/(engine|game|app|packaging)/.*\\.cpp\$"
start=$(date +%s)
status=0
if command -v run-clang-tidy >/dev/null 2>&1; then
  # It always asks for colour; the log is kept plain.
  run-clang-tidy -p "$build" -j "$jobs" -quiet "$sources" 2>&1 | sed -E 's/\x1b\[[0-9;]*m//g' >"$build/tidy.log" ||
    status=$?
else
  # The same run without the helper script: one clang-tidy per file, $jobs at a time.
  python3 -c 'import json,re,sys; [print(e["file"]) for e in json.load(open(sys.argv[1])) if re.search(sys.argv[2], e["file"])]' \
    "$build/compile_commands.json" "$sources" |
    xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet >"$build/tidy.log" 2>&1 || status=$?
fi
files=$(python3 -c 'import json,re,sys; print(sum(1 for e in json.load(open(sys.argv[1])) if re.search(sys.argv[2], e["file"])))' \
  "$build/compile_commands.json" "$sources")

# Findings only: the log also holds the command of every file and clang's "N warnings" chatter.
findings=$(grep -E ': (warning|error): ' "$build/tidy.log" | sort -u || true)
if [ -n "$findings" ] || [ "$status" -ne 0 ]; then
  [ -n "$findings" ] && echo "$findings"
  count=$(printf '%s' "$findings" | grep -c . || true)
  echo "clang-tidy: $count finding(s) in $files files ($(($(date +%s) - start)) s, $jobs jobs); full log: $build/tidy.log" >&2
  exit 1
fi
echo "clang-tidy: no findings in $files files ($(($(date +%s) - start)) s, $jobs jobs)"
