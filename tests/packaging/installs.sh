#!/usr/bin/env bash
# `cmake --install` puts the programs, the manual pages, the completion, the udev example, README
# and LICENSE in place under a prefix; the pages installed render and name what they document.
#   installs.sh BUILD_FOLDER COMMAND...
set -u
build=$1
shift
commands=("$@")
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null || exit 1
failed=0
expected=(share/man/man7/qx-line.7.gz share/doc/qx-support-suite/{70-serio-raw.rules,README.md,LICENSE})
for command in "${commands[@]}"; do
  expected+=("bin/$command" "share/man/man1/$command.1.gz" "share/bash-completion/completions/$command")
done
for file in "${expected[@]}"; do
  [[ -s $prefix/$file ]] || { echo "not installed: $file"; failed=1; }
done
for command in "${commands[@]}"; do
  [[ -x $prefix/bin/$command ]] || continue
  "$prefix/bin/$command" --help | grep -q "$command" || { echo "$command --help"; failed=1; }
  page=$(MANPATH=$prefix/share/man man -P cat "$command" 2>/dev/null)
  [[ $page == *"$command - "* ]] || { echo "man $command does not find its page"; failed=1; }
done
exit $failed
