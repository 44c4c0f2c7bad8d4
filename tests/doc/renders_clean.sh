#!/usr/bin/env bash
# Renders a manual page as man would and fails on any warning groff gives.
#   renders_clean.sh PAGE
set -u
warnings=$(groff -man -ww -z -Tutf8 "$1" 2>&1) || {
  echo "groff failed on $1"
  exit 1
}
if [[ -n $warnings ]]; then
  echo "$warnings"
  exit 1
fi
