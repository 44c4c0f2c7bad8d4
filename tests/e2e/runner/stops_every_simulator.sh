#!/usr/bin/env bash
# The runner stops every simulator a case started, its own and those in folders of the case's
# $WORK, so that no simulator outlives the case with its socket removed.
#   stops_every_simulator.sh BIN_FOLDER
set -u
bin_dir=$1
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

mkdir "$scratch/case"
cat >"$scratch/case/script" <<'CASE'
#!/usr/bin/env bash
source "$E2E_LIB/simulator.sh"
mkdir -p "$WORK/round.1/deeper"
another_qx "$WORK/line" && another_qx "$WORK/round.1/line" &&
  another_qx "$WORK/round.1/deeper/line" || exit 1
echo "$WORK" >"$RUNNER_TEST_OUT"
CASE
chmod +x "$scratch/case/script"
: >"$scratch/case/stdout"

export RUNNER_TEST_OUT=$scratch/work
if ! bash "$here/../run_case.sh" "$scratch/case" "$bin_dir"; then
  echo "the case itself failed"
  exit 1
fi
work=$(<"$scratch/work")
# Any process still running with a socket of the case's folder on its command line.
# (The folder is read from a file, so that grep's own command line does not hold it.)
# One that was told to stop may take a moment to be gone (a sanitizer build's checks its memory as
# it ends); one that was not never is.
printf '%s/\n' "$work" >"$scratch/pattern"
source "$here/../lib/wait.sh"
wait_limit=5
none_left() { ! grep -qsaFf "$scratch/pattern" /proc/[0-9]*/cmdline; }
if ! wait_for none_left >/dev/null; then
  mapfile -t left < <(grep -lsaFf "$scratch/pattern" /proc/[0-9]*/cmdline)
  echo "simulators left running after the case:" "${left[@]}"
  # They go with the test.
  left=("${left[@]#/proc/}")
  kill "${left[@]%/cmdline}" 2>/dev/null
  exit 1
fi
