#!/bin/sh
# header-cost.sh BUILD_DIR [HEADER...]: what including one header costs a
# translation unit: its preprocessed lines (without line markers) and the
# time of `-fsyntax-only` on a file that includes it alone, best of three.
# FrameCheckHelper.h, a plain header of the library, is a reference to read
# the others against. CXX picks the compiler (g++ by default).
set -eu
build=${1:?usage: header-cost.sh BUILD_DIR [HEADER...]}
shift
[ $# -gt 0 ] || set -- valdra/platform/reflection/Type.h valdra/wcf/WCFErrorHandlerHelper.h \
  valdra/platform/reflection/TypeDeclaration.h valdra/bytedomain/FrameCheckHelper.h
root=$(cd "$(dirname "$0")/.." && pwd)
cxx=${CXX:-g++}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
compile() { $cxx -std=c++20 -I"$root/src" -I"$build/include/export" "$@" "$work/t.cpp"; }
printf '%-48s %10s %8s\n' header lines seconds
for header in "$@"; do
  printf '#include "%s"\n' "$header" > "$work/t.cpp"
  lines=$(compile -E -P | wc -l)
  best=
  for _ in 1 2 3; do
    start=$(date +%s%N)
    compile -fsyntax-only
    took=$(( $(date +%s%N) - start ))
    if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
  done
  printf '%-48s %10s %8s\n' "$header" "$lines" "$(awk -v ns="$best" 'BEGIN { printf "%.3f", ns / 1e9 }')"
done
