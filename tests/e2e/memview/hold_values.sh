# Run by the cases' setup: the QX holds the values of tests/memview/data/held.txt, the same that the
# in-process fixtures of the report and the screen were made for.
grep -v '^#' "$CASE_DIR/../../../memview/data/held.txt" | while read -r address value; do
  qxsim poke "$address" "$value"
done
