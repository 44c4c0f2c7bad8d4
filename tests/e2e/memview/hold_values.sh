# Run by the cases' setup: the QX holds the values of tests/memview/data/held.txt, the same that the
# in-process fixtures of the report and the screen were made for. Each address is poked once, so
# the pokes go several at a time.
grep -v '^#' "$CASE_DIR/../../../memview/data/held.txt" | xargs -n 2 -P 8 qxsim poke
