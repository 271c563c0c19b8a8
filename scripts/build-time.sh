#!/bin/sh
# build-time.sh SOURCE_DIR [JOBS]: a clean release build of SOURCE_DIR (in
# its build/release, which it deletes first) without ccache; prints its wall
# time, the median and the ten slowest steps from ninja's log. To compare
# two trees, time both in the same session, one after the other: the
# figures mean something only as a ratio on one machine.
set -eu
src=${1:?usage: build-time.sh SOURCE_DIR [JOBS]}
jobs=${2:-8}
cd "$src"
[ -f CMakePresets.json ] || { echo "build-time.sh: $src has no CMakePresets.json" >&2; exit 2; }
rm -rf build/release
cmake --preset release >/dev/null
# Wall time, and the compilers' processor time (user and system), which
# other work on a shared machine inflates less.
CCACHE_DISABLE=1 /usr/bin/time -f '%e %U %S' -o build/release/time.out \
  cmake --build --preset release -j"$jobs" >build/release/build.out 2>&1
awk '{ printf "wall %.1f s, processor %.1f s\n", $1, $2 + $3 }' build/release/time.out
# .ninja_log: start end mtime output hash (ms)
awk 'NR > 1 { printf "%.1f %s\n", ($2 - $1) / 1000, $4 }' build/release/.ninja_log | sort -n > build/release/steps.txt
awk '{ t[NR] = $1 } END { printf "steps %d, median %.1f s\n", NR, t[int((NR + 1) / 2)] }' build/release/steps.txt
tail -10 build/release/steps.txt | sort -rn
