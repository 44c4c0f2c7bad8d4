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
# CPack first brings the build up to date, which it is: its walk of the tree goes faster in parallel.
MAKEFLAGS=-j4 cpack -G DEB --config "$1/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
  { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[[ -f ${debs[0]} ]] || { echo "cpack made no .deb"; cat "$out/cpack.log"; exit 1; }
tags=$(lintian -I -E --pedantic "${debs[@]}" 2>&1 | grep -v '^running with root privileges')
[[ -z $tags ]] || { echo "$tags"; exit 1; }
