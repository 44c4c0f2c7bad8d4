#!/usr/bin/env bash
# The .deb that CPack makes of the build passes lintian, pedantic and informational tags included:
# nothing is reported but what the package's overrides pass over.
#   lintian_clean.sh BUILD_FOLDER
set -u
if ! command -v lintian >/dev/null; then
  echo "no lintian (apt-get install lintian): skipped"
  exit 77
fi
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Every check lintian has runs once, in one of two runs side by side: the two that take longest
# over this package (the pages through man, the words in the programs), and all the others.
slowest=documentation/manual,binaries/spelling
# Each run reads the package's name only after it has loaded its checks and tags (a second or so),
# so it does that while CPack builds the package. What it says goes into $out/NAME.tags.
exec {to_slowest}> >(exec lintian -I -E --pedantic -C "$slowest" --packages-from-file - \
  >"$out/slowest.tags" 2>&1)
slowest_run=$!
exec {to_others}> >(exec {to_slowest}>&-
  exec lintian -I -E --pedantic -X "$slowest" --packages-from-file - >"$out/others.tags" 2>&1)
others_run=$!
# CPack first brings the build up to date, which it is: its walk of the tree goes faster in parallel.
if MAKEFLAGS=-j8 cpack -G DEB --config "$1/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
  debs=("$out"/*.deb)
  [[ -f ${debs[0]} ]] && printf '%s\n' "${debs[@]}" | tee "/dev/fd/$to_slowest" >&"$to_others"
else
  cpack_failed=1
fi
exec {to_slowest}>&- {to_others}>&-
failed=0
for run in slowest others; do
  pid=${run}_run
  wait "${!pid}" || { echo "lintian ($run) failed"; failed=1; }
  grep -v -e '^running with root privileges' -e '^No packages selected' "$out/$run.tags" &&
    failed=1
done
[[ ! -v cpack_failed ]] || { cat "$out/cpack.log"; exit 1; }
[[ -f ${debs[0]} ]] || { echo "cpack made no .deb"; cat "$out/cpack.log"; exit 1; }
exit $failed
