#!/usr/bin/env bash
# `cmake --install --strip` puts the programs, the manual pages, the completion, the udev example,
# README, the copyright and the changelog in place under a prefix; the programs are stripped of
# symbols, debugging data and the compiler's notes, and the pages installed name what they document.
#   installs.sh BUILD_FOLDER COMMAND...
set -u
build=$1
shift
commands=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" --strip >/dev/null || exit 1
failed=0
expected=(share/man/man7/qx-line.7.gz share/doc/qx-support-suite/{70-serio-raw.rules,README.md,copyright,changelog.Debian.gz})
# The sigrok decoder, where libsigrokdecode looks under the prefix.
expected+=(share/libsigrokdecode/decoders/qx/{__init__.py,pd.py,tables.py})
for command in "${commands[@]}"; do
  expected+=("bin/$command" "share/man/man1/$command.1.gz" "share/bash-completion/completions/$command")
done
for file in "${expected[@]}"; do
  [[ -s $prefix/$file ]] || { echo "not installed: $file"; failed=1; }
done
# What is wrong with one installed command, one line each.
command_faults() {
  local command=$1 sections page
  sections=$(readelf -SW "$prefix/bin/$command" | grep -oE ' \.(symtab|debug_[a-z]+|comment) ' | tr -d ' ' | sort -u)
  [[ -z $sections ]] || echo "$command keeps" $sections
  "$prefix/bin/$command" --help | grep -q "$command" || echo "$command --help"
  page=$(MANPATH=$prefix/share/man man -P cat "$command" 2>/dev/null)
  [[ $page == *"$command - "* ]] || echo "man $command does not find its page"
}
# The commands are looked at side by side (man takes most of the time), each into a file of its own.
for command in "${commands[@]}"; do
  [[ -x $prefix/bin/$command ]] && command_faults "$command" >"$scratch/$command.faults" &
done
wait
for command in "${commands[@]}"; do
  [[ -s $scratch/$command.faults ]] || continue
  cat "$scratch/$command.faults"
  failed=1
done
exit $failed
