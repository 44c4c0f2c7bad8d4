# shellcheck shell=dash
# userio-cases.sh SET: run by the kernel tests' guest: the QX model behind a userio port (qxsim
# serve --userio), and the six programs, unchanged, and qxctl on serio_raw's node through the real
# driver. Programs get no terminal (standard input /dev/null): their keys come through the QX,
# typed with qxsim. Each case prints "@@CHECK NAME: ok", or what differed. The cases come in three
# sets, shared out between the guests:
#   port         the port and the line at the QX's true pace: what the QX takes and when
#   programs     the programs and qxctl on the port, with the QX at a faster pace (their checks do
#                not rest on its timing)
#   translating  a translating port (type 06)
# A set's cases run in rounds side by side, each round on a QX of its own; the sets of a guest run
# side by side too.
export PATH=/qx:/bin
. /guest-wait.sh

report() { # NAME PROBLEM (empty: ok)
  if [ -z "$2" ]; then echo "@@CHECK $1: ok"; else echo "@@CHECK $1: $2"; fi
}
same() { [ "$1" = "$2" ] || echo "got '$1', wanted '$2'; "; }
shows() { grep -qF -- "$2" "$1" || echo "no '$2' in: $(tr '\n' '|' <"$1"); "; }

# serve PACE [--translated]: the QX behind a new userio port, PACE times as fast as the real one;
# NODE is serio_raw's node on it. The keyboard driver's probe of a new port, which the QX drops, is
# the port set's to check (serve_probed): for the others the driver leaves the new port alone
# (bind mode manual), and no one waits half a second for the answers that the probe never gets.
serve() { serve_in_bind_mode manual "$@"; }
serve_probed() { serve_in_bind_mode auto "$@"; }
# The driver's bind mode is one for all new ports: the rounds side by side take turns at setting
# it, each until its port has its driver.
serve_in_bind_mode() {
  mode=$1 pace=$2
  shift 2
  while_running $$ mkdir /tmp/bind-mode 2>/dev/null
  echo -n $mode >/sys/bus/serio/drivers/atkbd/bind_mode
  : >$W/node
  QX_TEST_PACE=$pace qxsim serve --userio "$@" >$W/node 2>$W/serve.log &
  QX=$!
  # The QX is a device of its own, which the PC's load never holds up: its simulator runs ahead of
  # the programs on its processor, so that when the host lets a processor go on that it held back,
  # the QX's answer, due by then, comes before the program's time limit is looked at.
  renice -n -5 -p $QX >/dev/null
  while_running $QX [ -s $W/node ]
  echo -n auto >/sys/bus/serio/drivers/atkbd/bind_mode
  rmdir /tmp/bind-mode
  NODE=$(cat $W/node)
  export QX_LINE=$NODE
}

# start NAME COMMAND...: runs the program in the background on the node, its output in OUT.
start() {
  OUT=$W/$1.out
  shift
  : >"$OUT"
  timeout -s TERM 60 "$@" </dev/null >"$OUT" 2>&1 &
  PID=$!
}
# answer PROMPT COMMAND...: once the prompt is shown and the program waits for a key, a person
# types what the command prints then on the keyboard behind the QX.
answer() {
  prompt=$1
  shift
  while_running $PID asked "$prompt"
  qxsim type "$("$@")"
}
# asked PROMPT: the program waits for a key, and did so after it showed the prompt (it may still
# wait for the key typed before). The cheap look comes first.
asked() { waiting_for_key $PID && shown "$1" && waiting_for_key $PID; }
# shown TEXT: the program has printed TEXT. Read by the shell itself: a grep at each look would
# take the guest's processor from the program.
shown() {
  local line
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in *"$1"*) return 0 ;; esac
  done <"$OUT"
  return 1
}
# leds_answer WANTED: the honest user's answer to "are all the LEDs on (off)": y when the QX's are
# as asked.
leds_answer() { [ "$(qxsim status | sed -n 's/^LEDs: //p')" = "$1" ] && echo y || echo n; }
finish() { wait $PID; }

# Ends the QX started last.
end_serve() {
  kill $QX
  wait $QX
}

port_cases() {
  serve_probed 1
  report "serve --userio binds serio_raw and prints its node" "$(
    case "$NODE" in /dev/serio_raw*) ;; *) echo "node '$NODE': $(cat $W/serve.log)" ;; esac
    [ -e "$NODE" ] || echo "no $NODE; "
    port=$(basename "$(readlink -f /sys/class/misc/${NODE#/dev/}/device)")
    same "$(cat /sys/bus/serio/devices/$port/id/type)" 01)"
  report "the keyboard driver's probe does not reach the QX" "$(
    same "$(qxsim trace | wc -l)" 0
    shows $W/serve.log "dropped")"

  start mempoke mempoke 29 40
  finish
  rc=$?
  report "mempoke 29 40" "$(same $rc 0; same "$(qxsim peek 29)" "29 40")"

  # A port cannot be cut: under the hang-up fault the QX takes none of the PC's bytes (mempoke
  # writes without waiting for a reply, and ends as usual), and its trace says so for each.
  qxsim fault hang-up on
  start hang-up mempoke 29 41
  finish
  qxsim fault hang-up off
  qxsim trace --last 6 >$W/hang-up.trace
  report "under hang-up the QX takes no byte of the port and says so" "$(
    same "$(grep -c '^> .. not taken: the line hangs up (hang-up fault)$' $W/hang-up.trace)" 4
    same "$(qxsim peek 29)" "29 40")"

  # The line belongs to the port: a program on the simulator's socket is told it is busy.
  start busy env QX_LINE=$XDG_RUNTIME_DIR/qxsim/${NODE#/dev/} mempoke 29 41
  finish
  rc=$?
  report "the simulator's socket takes commands only" "$(
    same $rc 69
    shows $OUT "is busy"
    same "$(qxsim peek 29)" "29 40")"

  # Without the ACK wait the PC's bytes come as fast as the controller sends them; userio holds
  # 16.
  start mempoke-a0 mempoke -a0 300 1 301 2 302 3 303 4 304 5 305 6 306 7 307 8
  finish
  rc=$?
  report "mempoke -a0 with eight pairs" "$(
    same $rc 0
    same "$(qxsim peek 300 8 | awk '{printf "%s ", $2}')" "1 2 3 4 5 6 7 8 ")"

  # Whether the PC needs to wait for the ACK rests on the QX's timing: at its true pace.
  start linktest linktest
  answer "Press any key to continue." echo " "
  answer "leds are on" leds_answer "Num Caps Scroll"
  answer "leds are off" leds_answer off
  answer "Press any key to end the test." echo " "
  finish
  rc=$?
  report "linktest gives verdict 0" "$(
    same $rc 0
    shows $OUT "Your computer does not require an ACK from the keyboard.")"

  qxsim stop
  wait $QX
  report "qxsim stop removes the port and its node" "$(
    same $? 0
    [ ! -e "$NODE" ] || echo "$NODE is still there")"
}

memview_levelset() {
  serve 5
  # What the port cases leave there.
  qxsim poke 29 40
  start memview memview
  answer "Press any key to exit" echo a
  finish
  rc=$?
  report "memview shows RAM 29 and ends on a key" "$(
    same $rc 0
    shows $OUT "RAM  29 holds 28"
    shows $OUT "direct mode (id/type 01)"
    shows $QX_DRIVE_C/QXlog.txt "29")"

  start levelset levelset 2
  finish
  rc=$?
  report "levelset 2" "$(
    same $rc 0
    same "$(qxsim status | grep AUX | tr '\n' ' ')" "AUX1: low AUX2: high impedance ")"
  end_serve
}

inbits_qxctl_codeshow() {
  serve 5
  start inbits-off inbits 5
  finish
  off=$?
  qxsim input 5 on
  start inbits-on inbits 5
  finish
  on=$?
  qxsim input 5 off
  report "inbits 5 with the input off and on" "$(same "$off $on" "0 1")"

  # qxctl on the node as on the simulator: a verified write, the value read back for a script, and
  # a watch that sees an input switched on the QX, with the QX's output to the computer on
  # afterwards.
  qxsim poke 29 50
  start qxctl-set qxctl set 29=40 --verify
  finish
  rc=$?
  report "qxctl set 29=40 --verify, then get 29 --numeric" "$(
    same $rc 0
    same "$(qxctl get 29 --numeric 2>/dev/null)" 40)"

  # Once it has polled twice, the state it compares with is read. The polls are counted in the
  # trace as it comes, as a qxsim command at each look would keep the guest's processor busy.
  qxsim trace --follow --last 0 >$W/polls.trace &
  follower=$!
  polled_twice() { [ "$(grep -c '^> A4' $W/polls.trace)" -ge 2 ]; }
  start qxctl-watch qxctl watch -n 1
  while_running $PID polled_twice
  kill $follower
  qxsim input 6 on
  finish
  rc=$?
  qxsim input 6 off
  report "qxctl watch -n 1 sees an input switched on" "$(
    same $rc 0
    shows $OUT " 6 on"
    same "$(qxsim peek 16)" "16 0")"

  # A key pressed and released while no program has the node waits in serio_raw for the next to
  # open it, as the last byte of a release does that a program ending after its last digit leaves
  # there: it is not the next program's.
  qxsim key 45
  qxsim key F0 45
  start codeshow codeshow
  answer "separated by periods" echo a
  qxsim key 76
  finish
  rc=$?
  qxsim key F0 76
  report "codeshow shows a key, not one from before it started, ends on Esc and restores the output" "$(
    same $rc 0
    shows $OUT "1c(1c).f01c.76(76)."
    shows $OUT "Complete."
    same "$(qxsim peek 16)" "16 0")"
  end_serve
}

translating_cases() {
  serve 5 --translated
  start mempoke-translated mempoke 29 40
  finish
  rc=$?
  start memview-translated memview
  answer "Press any key to exit" echo a
  finish
  report "a translating port (type 06)" "$(
    same $rc 0
    same "$(qxsim peek 29)" "29 40"
    shows $OUT "RAM  29 holds 28"
    shows $OUT "translated mode (id/type 06)")"
  end_serve
}

# side_by_side PROCESSOR ROUND...: runs each round (a function) at once, each in a shell of its own
# with a QX, a folder and a drive C of its own, on the processor named before it; then their
# reports, in the order given. A round's programs and its QX keep to one processor, as with one
# processor for all: on two, the host might hold one back while the other goes on, and the PC's
# bytes would overrun the QX, or the QX's answer come after the PC gave up on it, far more often
# than the QX's own pace makes them.
side_by_side() {
  rounds=$(mktemp -d /tmp/rounds.XXXXXX)
  names=
  while [ $# -gt 0 ]; do
    (
      W=$(mktemp -d /tmp/userio.XXXXXX)
      export QX_DRIVE_C=$W
      read -r shell _ </proc/self/stat # this shell's own number ($$ is the script's)
      taskset -p $((1 << $1)) $shell >/dev/null
      "$2"
      sed 's/^/@@INFO /' $W/serve.log
    ) >$rounds/$2 2>&1 &
    names="$names $2"
    shift 2
  done
  wait
  for round in $names; do cat $rounds/$round; done
}

# The first processor takes the devices' interrupts and runs the commands on the console too.
case $1 in
  port) side_by_side 1 port_cases ;;
  programs) side_by_side 1 memview_levelset 2 inbits_qxctl_codeshow ;;
  translating) side_by_side 2 translating_cases ;;
esac
report "userio's buffer never overflowed in the $1 set" "$(dmesg | grep -i "keeping up")"
