# Sourced by the cases: waits, up to five seconds, until FILE holds TEXT.
wait_for() {  # FILE TEXT
  for _ in $(seq 100); do
    grep -qF -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.05
  done
  echo "never saw: $2"
  return 1
}
