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
# Every check lintian has runs once, in one of three runs side by side that take about as long
# over this package: the two checks that take longest (the pages through man, the words in the
# programs), the checks of the files and of the control fields, and all the others. Each check is
# named in the descriptions of its tags.
slowest=documentation/manual,binaries/spelling
files_and_fields=$(grep -rhoE '^Check: (files|fields)/.*' /usr/share/lintian/tags |
  cut -d' ' -f2 | sort -u | paste -sd,)
[[ -n $files_and_fields ]] || {
  echo "no checks of files or fields named under /usr/share/lintian/tags"
  exit 1
}
runs=(slowest files_and_fields others)
declare -A options=([slowest]="-C $slowest" [files_and_fields]="-C $files_and_fields"
  [others]="-X $slowest,$files_and_fields")
# Each run reads the package's name only after it has loaded its checks and tags (a second or so),
# so it does that while CPack builds the package. What it says goes into $out/RUN.tags; each keeps
# only its own descriptor of the names, so that it sees their end.
feeds=()
declare -A pids
for run in "${runs[@]}"; do
  exec {feed}> >(for fd in "${feeds[@]}"; do exec {fd}>&-; done
    # shellcheck disable=SC2086 # the options are words
    exec lintian -I -E --pedantic ${options[$run]} --packages-from-file - >"$out/$run.tags" 2>&1)
  pids[$run]=$!
  feeds+=("$feed")
done
# CPack would first bring the build up to date, which it is (the tests run on what was built):
# named a generator that needs no step before the install, it leaves the build alone, which saves
# a walk of the whole tree.
if cpack -G DEB -D CPACK_CMAKE_GENERATOR=Ninja --config "$1/CPackConfig.cmake" -B "$out" \
  >"$out/cpack.log" 2>&1; then
  debs=("$out"/*.deb)
  if [[ -f ${debs[0]} ]]; then
    # In a subshell each: a run that has already failed (its reason in its file) has closed its
    # end, and the write's SIGPIPE ends only that subshell.
    for fd in "${feeds[@]}"; do (printf '%s\n' "${debs[@]}" >&"$fd") 2>/dev/null; done
  fi
else
  cpack_failed=1
fi
for fd in "${feeds[@]}"; do exec {fd}>&-; done
failed=0
for run in "${runs[@]}"; do
  wait "${pids[$run]}" || { echo "lintian ($run) failed"; failed=1; }
  grep -v -e '^running with root privileges' -e '^No packages selected' "$out/$run.tags" &&
    failed=1
done
[[ ! -v cpack_failed ]] || { cat "$out/cpack.log"; exit 1; }
[[ -f ${debs[0]} ]] || { echo "cpack made no .deb"; cat "$out/cpack.log"; exit 1; }
exit $failed
