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
# The names of the packages CPack made, once it has made them; "failed" in $out when it could not.
# CPack first brings the build up to date, which it is: its walk of the tree goes faster in parallel.
package() {
  if ! MAKEFLAGS=-j8 cpack -G DEB --config "$1/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1; then
    touch "$out/failed"
    return
  fi
  local debs=("$out"/*.deb)
  [[ -f ${debs[0]} ]] && printf '%s\n' "${debs[@]}"
}
# lintian reads the names only after it has loaded its checks and tags (a second or so), so it
# does that while CPack builds the package.
tags=$(lintian -I -E --pedantic --packages-from-file <(package "$1") 2>&1 |
  grep -v -e '^running with root privileges' -e '^No packages selected')
[[ ! -e $out/failed ]] || { cat "$out/cpack.log"; exit 1; }
debs=("$out"/*.deb)
[[ -f ${debs[0]} ]] || { echo "cpack made no .deb"; cat "$out/cpack.log"; exit 1; }
[[ -z $tags ]] || { echo "$tags"; exit 1; }
