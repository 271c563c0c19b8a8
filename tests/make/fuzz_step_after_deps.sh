#!/bin/sh
# `make deps test-fuzz` on a machine where clang appears only when `deps` has
# run must still run the fuzz step. The Makefile runs in a scratch copy with
# a PATH of its own: `deps` is a stand-in that installs a fake clang++-19,
# and cmake and ctest are fakes that record how they were called.
set -eu
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/scripts" "$work/bin" "$work/tools"

for tool in sh make cat chmod rm mkdir; do
  ln -s "$(command -v "$tool")" "$work/tools/$tool"
done
cp "$source_dir/Makefile" "$work/Makefile"

cat > "$work/scripts/setup-deps.sh" <<SCRIPT
#!/bin/sh
printf '#!/bin/sh\nexit 0\n' > "$work/bin/clang++-19"
chmod +x "$work/bin/clang++-19"
SCRIPT
for fake in cmake ctest; do
  printf '#!/bin/sh\necho "%s $*" >> "%s/calls"\n' "$fake" "$work" > "$work/bin/$fake"
done
chmod +x "$work/scripts/setup-deps.sh" "$work/bin/cmake" "$work/bin/ctest"

PATH="$work/bin:$work/tools" make -C "$work" --no-print-directory deps test-fuzz

for call in "cmake --preset fuzz" "cmake --build --preset fuzz" "ctest --preset fuzz"; do
  if ! grep -q -- "^$call" "$work/calls" 2>/dev/null; then
    echo "the fuzz step did not run '$call'" >&2
    exit 1
  fi
done
echo "the fuzz step ran after deps installed clang"
