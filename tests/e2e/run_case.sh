#!/usr/bin/env bash
# Runs one end-to-end case against a private qxsim; see README.md beside this script.
#   run_case.sh CASE_FOLDER BIN_FOLDER
set -u

if [[ $# -ne 2 || ! -d $1 || ! -d $2 ]]; then
  echo "usage: run_case.sh CASE_FOLDER BIN_FOLDER" >&2
  exit 2
fi
# The folders' full names, found by the shell itself (no subshell): cd there and back.
unset CDPATH
start=$PWD
absolute() { cd "$1" && printf -v "$2" '%s' "$PWD" && cd "$start"; }  # FOLDER VARIABLE
absolute "$1" case_dir && absolute "$2" bin_dir || exit 2

# A fresh private folder, mode 0700, for the socket, drive C and the run: made with its three
# folders by one mkdir, which fails on a path that is there already (then another name is tried).
made=
for _ in 1 2 3; do
  private=${TMPDIR:-/tmp}/qx-e2e.$SRANDOM$SRANDOM
  mkdir -m 0700 "$private" "$private/results" "$private/drive_c" "$private/work" && made=yes &&
    break
done
[[ -n $made ]] || exit 1
results=$private/results

export PATH="$bin_dir:$PATH"
export QX_LINE="$private/line"
export QX_DRIVE_C="$private/drive_c"
export CASE_DIR="$case_dir"
export WORK="$private/work"
# The helpers the cases source: wait.sh (wait_for and its conditions), terminal.sh (tmux),
# simulator.sh (more QXs).
here=${BASH_SOURCE[0]%/*}
[[ $here == "${BASH_SOURCE[0]}" ]] && here=.
absolute "$here" here || exit 2
export E2E_LIB=$here/lib
source "$E2E_LIB/simulator.sh"

# Every simulator of the case goes with it: its own, and those it started anywhere in $WORK (rounds
# that go side by side keep theirs in folders of their own); one whose socket went with the folder
# would live on, out of reach. The case's own is ended by SIGTERM, and its pipe's end says it has
# gone; one in its place (the case stopped it and started another) and the others by qxsim stop,
# which gives up on a simulator that does not answer within its own limit. When a simulator did not
# end (the case left it stopped by SIGSTOP, say), or the case failed, whatever the case started
# that still runs is ended: every process with the case's $WORK in its environment, which it had
# from the runner (a simulator in its own session too, and one whose socket is elsewhere).
serving=
finish() {
  local status=$? socket stopped=yes
  if [[ -n $serving ]]; then
    kill -TERM "$serving" 2>/dev/null && kill -CONT "$serving" 2>/dev/null
    while :; do
      read -r -t 5 -u "$serve_told" _ && continue
      (($? > 128)) && kill -KILL "$serving" && stopped=
      break
    done
  fi
  [[ -S $QX_LINE ]] && ! qxsim stop >/dev/null 2>&1 && stopped=
  shopt -s globstar
  for socket in "$WORK"/**; do
    [[ -S $socket ]] && ! qxsim stop --socket "$socket" >/dev/null 2>&1 && stopped=
  done
  [[ $status -eq 0 && -n $stopped ]] || end_what_the_case_left
  rm -rf "$private"
}
end_what_the_case_left() {
  local entry pid
  for entry in $(grep -lszxF "WORK=$WORK" /proc/[0-9]*/environ); do
    pid=${entry#/proc/}
    pid=${pid%/environ}
    # SIGKILL ends a stopped process too.
    ((pid == $$)) || kill -KILL "$pid" 2>/dev/null
  done
}
trap finish EXIT

failed=0
mismatch() {  # what, expected file, actual file
  echo "--- $1 differs:"
  diff -u --label "expected $1" --label "actual $1" "$2" "$3"
  failed=1
}

# The simulated QX and the programs' PC run at the pace the case gives, else at the true pace
# whatever the caller's environment says: a case checks the true timing unless it says otherwise.
unset QX_TEST_PACE
# (The one-line files are read by read, which starts no subshell.)
[[ -f $case_dir/pace ]] && { read -r QX_TEST_PACE <"$case_dir/pace"; export QX_TEST_PACE; }

options=()
[[ -f $case_dir/options ]] && read -r -a options <"$case_dir/options"
# The case's own QX, qxsim serve at the simulator's priority, with its messages on a pipe: the
# first says it listens, or why it cannot.
exec {serve_told}< <(exec "${simulator_priority[@]}" qxsim serve "${options[@]}" 2>&1 >/dev/null)
serving=$!
if ! read -r -u "$serve_told" told || [[ $told != *"(Ctrl-C or qxsim stop ends it)" ]]; then
  echo "cannot start qxsim serve ${options[*]}: $told"
  exit 1
fi
echo "$told"

cd "$WORK" || exit 1
if [[ -f $case_dir/setup ]] && ! bash -e "$case_dir/setup" >"$results/setup.out" 2>&1 \
  {serve_told}<&-; then
  echo "setup failed:"
  cat "$results/setup.out"
  exit 1
fi

limit=30
[[ -f $case_dir/timeout ]] && read -r limit <"$case_dir/timeout"
input=/dev/null
[[ -f $case_dir/stdin ]] && input=$case_dir/stdin
# The case has none of the runner's own descriptors.
if [[ -f $case_dir/script ]]; then
  timeout -k 5 "$limit" "$case_dir/script" <"$input" >"$results/stdout" 2>"$results/stderr" \
    {serve_told}<&-
else
  timeout -k 5 "$limit" bash -c "$(<"$case_dir/cmd")" <"$input" >"$results/stdout" \
    2>"$results/stderr" {serve_told}<&-
fi
code=$?
[[ $code -eq 124 ]] && echo "--- timed out after ${limit}s"
# A case that cannot run here (it needs what this machine does not give) ends with 77 and says why
# on standard error: ctest shows it as skipped.
if [[ $code -eq 77 ]]; then
  cat "$results/stderr"
  exit 77
fi

expected_code=0
[[ -f $case_dir/exit ]] && read -r expected_code <"$case_dir/exit"
if [[ $code -ne $expected_code ]]; then
  echo "--- exit code $code, expected $expected_code"
  failed=1
fi
for stream in stdout stderr; do
  if [[ -f $case_dir/$stream ]] && ! cmp -s "$case_dir/$stream" "$results/$stream"; then
    mismatch "$stream" "$case_dir/$stream" "$results/$stream"
  fi
done

# Every other file names a qxsim command and holds what it must print; a name that is no qxsim
# command is a mistake in the case, not a command to run.
settled=
for expected in "$case_dir"/*; do
  name=${expected##*/}
  [[ -f $expected ]] || continue
  case $name in
    cmd | script | stdin | stdout | stderr | exit | options | pace | setup | timeout | *.md) continue ;;
  esac
  # The QX finishes what it was sending first, so that the trace holds all of it (a simulator the
  # case stopped has nothing to finish).
  [[ -n $settled ]] || qxsim settle >/dev/null 2>&1
  settled=yes
  read -r -a words <<<"$name"
  actual=$results/qxsim_${name// /_}
  # A command that fails may still be what the case expects; a name that no command has is not.
  if ! qxsim "${words[@]}" >"$actual" 2>&1 && ! qxsim "${words[0]}" --help >/dev/null 2>&1; then
    echo "--- the case holds $name, which is no file a case may hold (see README.md) nor a qxsim command"
    failed=1
    continue
  fi
  if [[ $name == trace ]]; then
    # An expected line of just direction and byte ("> AD") leaves the meaning open.
    awk 'FILENAME == ARGV[1] { want[FNR] = $0; next }
         { print (length(want[FNR]) == 4 ? substr($0, 1, 4) : $0) }' \
      "$expected" "$actual" >"$actual.short"
    actual=$actual.short
  fi
  cmp -s "$expected" "$actual" || mismatch "qxsim $name" "$expected" "$actual"
done

# Files that must be on drive C afterwards, as they are.
if [[ -d $case_dir/drive_c ]]; then
  for expected in "$case_dir"/drive_c/*; do
    actual=$QX_DRIVE_C/${expected##*/}
    if [[ ! -f $actual ]]; then
      echo "--- drive C has no ${expected##*/}"
      failed=1
    elif ! cmp -s "$expected" "$actual"; then
      mismatch "drive C ${expected##*/}" "$expected" "$actual"
    fi
  done
fi

if [[ $failed -ne 0 && -s $results/stderr && ! -f $case_dir/stderr ]]; then
  echo "--- stderr of the run:"
  cat "$results/stderr"
fi
exit $failed
