# Sourced by a bench script once $bin names the build's bin folder: a private folder ($work) that
# holds the simulator's socket and drive C, a simulator listening there, and both gone when the
# script ends.
work=$(mktemp -d)
chmod 700 "$work"
export QX_LINE=$work/line QX_DRIVE_C=$work
cleanup() {
  "$bin/qxsim" stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
"$bin/qxsim" start >/dev/null
