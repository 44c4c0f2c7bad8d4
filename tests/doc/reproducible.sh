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
for run in now later; do
  clock=()
  [[ $run == later ]] && clock=(faketime -f +2y)
  { "${clock[@]}" cmake -S "$1" -B "$builds/$run" -DBUILD_TESTING=OFF &&
    "${clock[@]}" cmake --build "$builds/$run" --target man; } >"$builds/$run.log" 2>&1 ||
    { cat "$builds/$run.log"; exit 1; }
done
diff -r "$builds/now/doc/man" "$builds/later/doc/man" || exit 1
ls "$builds/now/doc/man" | grep -q '\.1\.gz$' || { echo "no pages were built"; exit 1; }
