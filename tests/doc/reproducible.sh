#!/usr/bin/env bash
# Two builds of the same sources give the same manual pages, byte for byte, also when the second
# runs two years later: each in a fresh folder, dated by the last commit.
#   reproducible.sh SOURCE_FOLDER
set -u
if ! command -v faketime >/dev/null; then
  echo "no faketime (apt-get install faketime): skipped"
  exit 77
fi
unset SOURCE_DATE_EPOCH
builds=$(mktemp -d)
trap 'rm -rf "$builds"' EXIT
# Ninja, where there is one, builds the pages in a quarter of make's time.
generator=()
if command -v ninja >/dev/null; then generator=(-G Ninja); fi
# build RUN CLOCK...: configures and builds the pages in $builds/RUN, on that clock. Nothing of the
# pages depends on the hardening, whose configure tries the linker twice.
build() {
  local run=$1
  shift
  { "$@" cmake "${generator[@]}" -S "$sources" -B "$builds/$run" -DBUILD_TESTING=OFF \
    -DQX_HARDEN=OFF &&
    "$@" cmake --build "$builds/$run" --target man -j4; } >"$builds/$run.log" 2>&1
}
sources=$1
# The two builds are apart in every way but the sources, so they run at once.
build now & now=$!
build later faketime -f +2y & later=$!
for run in now later; do
  wait "${!run}" || { cat "$builds/$run.log"; exit 1; }
done
diff -r "$builds/now/doc/man" "$builds/later/doc/man" || exit 1
ls "$builds/now/doc/man" | grep -q '\.1\.gz$' || { echo "no pages were built"; exit 1; }
