#!/usr/bin/env bash
# Renders a manual page as man would and fails on any warning groff gives, and on anything
# mandoc's lint finds but the empty paragraphs scdoc writes after every heading.
#   renders_clean.sh PAGE
set -u
failed=0
warnings=$(groff -man -ww -z -Tutf8 "$1" 2>&1) || {
  echo "groff failed on $1"
  exit 1
}
[[ -z $warnings ]] || { echo "$warnings"; failed=1; }
if ! command -v mandoc >/dev/null; then
  echo "no mandoc (apt-get install mandoc): its lint is skipped"
  exit 77
fi
lint=$(mandoc -T lint "$1" 2>&1 | grep -v ': WARNING: skipping paragraph macro: PP ')
[[ -z $lint ]] || { echo "$lint"; failed=1; }
exit $failed
