# Run by the cases' setup: the QX holds the values of tests/memview/data/held.txt, the same that the
# in-process fixtures of the report and the screen were made for. One poke sets them all, from the
# first address of the file to its last; an address between them that the file leaves out keeps
# what it holds.
declare -A held
first= last=
while read -r address value; do
  [[ -z $address || $address == \#* ]] && continue
  held[$address]=$value
  if [[ -z $first ]] || ((address < first)); then first=$address; fi
  if [[ -z $last ]] || ((address > last)); then last=$address; fi
done <"$CASE_DIR/../../../memview/data/held.txt"
values=()
while read -r address value; do
  values+=("${held[$address]:-$value}")
done < <(qxsim peek "$first" $((last - first + 1)))
qxsim poke "$first" "${values[@]}"
